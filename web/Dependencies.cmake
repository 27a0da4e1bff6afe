# The browser build's dependencies, under the target names the desktop build finds them by.
# Header-only libraries are Debian's own headers, seen through a folder of links so that the
# rest of /usr/include (glibc's headers above all) stays out of emscripten's way. Bullet is
# built from Debian's source package (scripts/setup.sh --web puts it in build/bullet-src).

set(SWELL_SYSTEM_INCLUDE /usr/include CACHE PATH "Where Debian's header-only libraries are")
set(links ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${links})
foreach(dir glm nlohmann spdlog fmt stb CLI)
  if(NOT EXISTS ${SWELL_SYSTEM_INCLUDE}/${dir})
    message(FATAL_ERROR "${SWELL_SYSTEM_INCLUDE}/${dir} missing: run scripts/setup.sh --web")
  endif()
  file(CREATE_LINK ${SWELL_SYSTEM_INCLUDE}/${dir} ${links}/${dir} SYMBOLIC)
endforeach()

add_library(swell_headers INTERFACE)
target_include_directories(swell_headers SYSTEM INTERFACE ${links} ${links}/stb)
add_library(glm::glm ALIAS swell_headers)
add_library(nlohmann_json::nlohmann_json ALIAS swell_headers)
add_library(CLI11::CLI11 ALIAS swell_headers)

# spdlog and fmt without their compiled libraries.
add_library(swell_spdlog INTERFACE)
target_link_libraries(swell_spdlog INTERFACE swell_headers)
target_compile_definitions(swell_spdlog INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
add_library(spdlog::spdlog ALIAS swell_spdlog)

# stb's implementations, which the desktop takes from libstb.
add_library(swell_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/stb.cpp)
target_link_libraries(swell_stb PUBLIC swell_headers)
add_library(PkgConfig::STB ALIAS swell_stb)

# Bullet, of the version the desktop links, built for WebAssembly into this build folder.
execute_process(COMMAND dpkg-query -W -f=\${Version} libbullet-dev
                OUTPUT_VARIABLE bullet_version RESULT_VARIABLE rc)
set(SWELL_BULLET_SOURCE ${CMAKE_SOURCE_DIR}/build/bullet-src/${bullet_version}
    CACHE PATH "Bullet's unpacked Debian source package")
if(NOT EXISTS ${SWELL_BULLET_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no Bullet source in ${SWELL_BULLET_SOURCE}: run scripts/setup.sh --web")
endif()
include(ExternalProject)
set(bullet_build ${CMAKE_BINARY_DIR}/bullet-build)
set(bullet_libs BulletDynamics BulletCollision LinearMath)
set(bullet_files)
foreach(l ${bullet_libs})
  list(APPEND bullet_files ${bullet_build}/src/${l}/lib${l}.a)
endforeach()
ExternalProject_Add(bullet_wasm
  SOURCE_DIR ${SWELL_BULLET_SOURCE}
  BINARY_DIR ${bullet_build}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF
    -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON
    -DBUILD_INVERSE_DYNAMIC_EXTRA=OFF -DBUILD_SOFTBODY=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${bullet_libs}
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${bullet_files})
add_library(swell_bullet INTERFACE)
add_dependencies(swell_bullet bullet_wasm)
target_include_directories(swell_bullet SYSTEM INTERFACE ${SWELL_BULLET_SOURCE}/src)
target_link_libraries(swell_bullet INTERFACE ${bullet_files})
add_library(PkgConfig::BULLET ALIAS swell_bullet)

# No libcurl in the browser: the HTTP poster there reports every post as not sent.
add_library(swell_no_curl INTERFACE)
add_library(CURL::libcurl ALIAS swell_no_curl)
