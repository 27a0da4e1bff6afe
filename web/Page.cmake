# The browser build's page: the game as WebAssembly with its packed assets, and the files that
# make it a page that installs and starts offline, all in build/web/page, stamped as one build
# with compressed copies beside its files. build/web/test-page is the test-and-bench page over
# the same files; build/web/page-b (target swell_page_b, built only when asked for) is a
# second, different build that the browser tests deploy over the first.

swell_library(swell_gl     engine/gl     swell_scene PkgConfig::STB)
swell_library(swell_openal engine/openal swell_audio)
swell_library(swell_web    engine/web    swell_gl swell_openal swell_frontend)
target_link_options(swell_openal INTERFACE -lopenal)

set(web_source ${CMAKE_CURRENT_LIST_DIR})
# The interface's faces, cut to the characters the game shows (tools/cut_fonts.py), where the
# font cache looks for the system's.
set(fonts ${CMAKE_SOURCE_DIR}/assets/fonts)
set(font_dir /usr/share/fonts/truetype/dejavu)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# A change of any asset must repack the data file.
file(GLOB_RECURSE page_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)

# One page folder: the game linked into DIR, the page's files beside it, the build stamped.
# IN_ALL: ALL (built by default) or "" (only when asked for); further arguments are link
# options of this page alone.
function(swell_page target dir in_all)
  add_executable(${target} ${CMAKE_SOURCE_DIR}/app/web/WebMain.cpp
                           ${CMAKE_SOURCE_DIR}/app/web/WebProbes.cpp)
  target_link_libraries(${target} PRIVATE swell_app swell_web)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME swell SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY ${dir})
  target_link_options(${target} PRIVATE ${ARGN}
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sDISABLE_EXCEPTION_CATCHING=0
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
    "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--exclude-file *.md"
    "SHELL:--exclude-file ${fonts}"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_assets})

  set(outputs)
  foreach(f index.html page.js turn.js boot.js updates.js manifest.webmanifest)
    add_custom_command(OUTPUT ${dir}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/${f} ${dir}/${f}
      DEPENDS ${web_source}/${f})
    list(APPEND outputs ${dir}/${f})
  endforeach()
  add_custom_command(OUTPUT ${dir}/icons/icon-192.png ${dir}/icons/icon-512.png
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icons.py ${dir}/icons
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icons.py ${CMAKE_SOURCE_DIR}/tools/pngwrite.py)
  add_custom_command(OUTPUT ${dir}/build.json
    COMMAND Python3::Interpreter ${web_source}/stamp_build.py ${dir} ${web_source}/sw.js
    DEPENDS ${target} ${outputs} ${dir}/icons/icon-192.png ${web_source}/stamp_build.py
            ${web_source}/sw.js)
  add_custom_target(${target}_stamp ${in_all} DEPENDS ${dir}/build.json)
endfunction()

set(page ${CMAKE_BINARY_DIR}/page)
swell_page(swell_page ${page} ALL)

# The second build: the same game with one more packed file placed first, so that every
# offset in its data differs from the first build's and a mix of the two cannot work.
set(marker ${CMAKE_BINARY_DIR}/second-build.txt)
file(WRITE ${marker} "the second build of the deploy test\n")
swell_page(swell_page_b ${CMAKE_BINARY_DIR}/page-b "" "SHELL:--preload-file ${marker}@/assets/aa-second-build.txt")
set_target_properties(swell_page_b PROPERTIES EXCLUDE_FROM_ALL TRUE)

set(test_page ${CMAKE_BINARY_DIR}/test-page)
file(MAKE_DIRECTORY ${test_page})
add_custom_command(OUTPUT ${test_page}/index.html ${test_page}/test.js ${test_page}/bench.js
  COMMAND Python3::Interpreter ${web_source}/make_test_page.py ${web_source}/index.html
          ${test_page}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${web_source}/test.js ${web_source}/bench.js ${test_page}/
  DEPENDS ${web_source}/index.html ${web_source}/test.js ${web_source}/bench.js
          ${web_source}/make_test_page.py)
add_custom_target(swell_test_page ALL DEPENDS ${test_page}/index.html ${test_page}/test.js)
