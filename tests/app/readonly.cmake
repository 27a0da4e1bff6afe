# Commands that only read: a scene dump leaves the player's data directory as it was.
add_test(NAME ReadOnlyCommands.DumpSceneLeavesTheDataDirectory
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/dump_leaves_data.sh
                 $<TARGET_FILE:swell> ${PROJECT_BINARY_DIR}/test-data/ReadOnlyCommands.dump)
set_tests_properties(ReadOnlyCommands.DumpSceneLeavesTheDataDirectory PROPERTIES
  TIMEOUT 60)
