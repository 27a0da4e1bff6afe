# The content tools: committed scenes match their sources, course files report their faults,
# and the content checker passes with the schema the game itself registers.
if(Python3_FOUND)
  add_test(NAME Content.ScenesMatchTheirSources
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tools/regenerate_scenes.sh
                   $<TARGET_FILE:swell> ${PROJECT_BINARY_DIR}/test-data/regenerated)
  add_test(NAME Content.CourseFiles
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/courses_test.py)
  add_test(NAME Content.BombsAreReleasable
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/bomb_content_test.py)
  add_test(NAME Content.BanksAndProps
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/shores_test.py)
  add_test(NAME Content.TextsOverTheWorldAreRinged
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/hud_contrast_test.py)
  add_test(NAME Content.CheckerPasses
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/check_content.py
                   --swell $<TARGET_FILE:swell>)
  set_tests_properties(Content.ScenesMatchTheirSources Content.CheckerPasses PROPERTIES
    TIMEOUT 120)

  # The pilot, a novice and an idle player against the robots on every level, seeds 1-4.
  add_test(NAME Course.ContestOnEveryLevel
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/contest_test.py
                   $<TARGET_FILE:swell>)
  set_tests_properties(Course.ContestOnEveryLevel PROPERTIES TIMEOUT 300)

  # Each level, raced by the pilot on three seeds and on seed 74, on which it once stopped against
  # a flip board's post: one test per level so that they run side by side.
  foreach(level 1 2 3 4 5)
    add_test(NAME Course.PilotWinsLevel${level}
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tools/level_race.py
                     $<TARGET_FILE:swell> ${level}
                     ${PROJECT_BINARY_DIR}/test-data/level-race-${level} 1 2 3 74)
    set_tests_properties(Course.PilotWinsLevel${level} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
