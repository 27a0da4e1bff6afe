# The swell executable run against a table of bad inputs (tests/app/scripts/bad_inputs.sh).
add_test(NAME BadInputs.RefusedOrSetAsideWithAMessage
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/bad_inputs.sh
                 $<TARGET_FILE:swell> ${PROJECT_BINARY_DIR}/test-data/BadInputs
                 ${PROJECT_SOURCE_DIR}/assets)
set_tests_properties(BadInputs.RefusedOrSetAsideWithAMessage PROPERTIES TIMEOUT 120)
