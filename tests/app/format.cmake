# Every C++ file of the tree matches .clang-format (scripts/check_format.sh), and the check
# itself names a file that does not.
add_test(NAME Format.EveryCppFileMatchesClangFormat
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check_format.sh)
add_test(NAME Format.AMisformattedFileIsNamedWithItsFix
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/format_check_test.sh
                 ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/test-data/FormatCheck)
set_tests_properties(Format.EveryCppFileMatchesClangFormat Format.AMisformattedFileIsNamedWithItsFix
                     PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
