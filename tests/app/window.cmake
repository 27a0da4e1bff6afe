# The game in a real window under a virtual X server, played with xdotool (tests/app/scripts).
if(SWELL_HAVE_DESKTOP)
  foreach(mode drag hold)
    add_test(NAME WindowInput.${mode}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/window_drag.sh
                     $<TARGET_FILE:swell> ${PROJECT_BINARY_DIR}/test-data/WindowInput.${mode}
                     ${mode})
    set_tests_properties(WindowInput.${mode} PROPERTIES
      TIMEOUT 60
      # They go by the wall clock: alone, a slow (sanitizer) build still draws enough frames.
      RUN_SERIAL TRUE
      SKIP_RETURN_CODE 77)
  endforeach()
  # A script's frame times and a window's recording replay alike in a window and headless.
  add_test(NAME WindowReplay.scriptAndRecording
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/window_replay.sh
                   $<TARGET_FILE:swell> ${PROJECT_BINARY_DIR}/test-data/WindowReplay)
  set_tests_properties(WindowReplay.scriptAndRecording PROPERTIES
    TIMEOUT 240
    SKIP_RETURN_CODE 77
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  # A hand-played race (name typed, finger held and swerved), recorded and replayed headless
  # and in a window.
  add_test(NAME WindowInput.recordAndReplay
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/app/scripts/window_record.sh
                   $<TARGET_FILE:swell> ${PROJECT_BINARY_DIR}/test-data/WindowInput.record)
  # The play goes by the wall clock (up to its 60 s), then two replays: a sanitizer build on a
  # busy machine needs well over two minutes for all three.
  set_tests_properties(WindowInput.recordAndReplay PROPERTIES
    TIMEOUT 240
    SKIP_RETURN_CODE 77
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
