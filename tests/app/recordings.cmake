# Races played by hand and recorded (swell --record): each tests/app/recordings/NAME.txt with
# its NAME.report.json must replay headless to the same report. README says how to add one.
file(GLOB recordings CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/recordings/*.txt)
foreach(recording ${recordings})
  get_filename_component(name ${recording} NAME_WE)
  add_test(NAME Recordings.${name}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/replay_recording.sh
                   $<TARGET_FILE:swell> ${recording}
                   ${CMAKE_CURRENT_SOURCE_DIR}/app/recordings/${name}.report.json
                   ${PROJECT_BINARY_DIR}/test-data/Recordings.${name})
  set_tests_properties(Recordings.${name} PROPERTIES
    TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endforeach()
