# The browser build's page: the game as WebAssembly with its packed assets, and the files that
# make it a page that installs and starts offline, all in build/web/page.

swell_library(swell_gl     engine/gl     swell_scene PkgConfig::STB)
swell_library(swell_openal engine/openal swell_audio)
swell_library(swell_web    engine/web    swell_gl swell_openal swell_frontend)
target_link_options(swell_openal INTERFACE -lopenal)

set(page ${CMAKE_BINARY_DIR}/page)
set(fonts /usr/share/fonts/truetype/dejavu)
add_executable(swell_page ${CMAKE_CURRENT_LIST_DIR}/../app/web/WebMain.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/../app/web/WebProbes.cpp)
target_link_libraries(swell_page PRIVATE swell_app swell_web)
set_target_properties(swell_page PROPERTIES OUTPUT_NAME swell SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${page})
target_link_options(swell_page PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sDISABLE_EXCEPTION_CATCHING=0
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  "-sEXPORTED_RUNTIME_METHODS=[UTF8ToString,stringToUTF8,lengthBytesUTF8]"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.md"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf")
# A change of any asset must repack the data file.
file(GLOB_RECURSE page_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET swell_page APPEND PROPERTY LINK_DEPENDS ${page_assets})

set(page_files index.html page.js sw.js manifest.webmanifest bench.js turn.js)
set(page_outputs)
foreach(f ${page_files})
  add_custom_command(OUTPUT ${page}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${f} ${page}/${f}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${f})
  list(APPEND page_outputs ${page}/${f})
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${page}/icons/icon-192.png ${page}/icons/icon-512.png
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_icons.py ${page}/icons
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_icons.py ${CMAKE_SOURCE_DIR}/tools/pngwrite.py)
add_custom_target(swell_page_files ALL DEPENDS ${page_outputs} ${page}/icons/icon-192.png)
