# The WebAssembly build (the `web` preset, emscripten): the libraries come from the folder
# scripts/setup-web builds (Debian's sources compiled for wasm, the headers-only ones seen through
# it), as the same targets the native build finds, so the rooms link them unchanged.
set(PHALANX_WEB_DEPS "$ENV{PHALANX_WEB_DEPS}" CACHE PATH "the web libraries' folder (scripts/setup-web prints it)")
set(WEB ${PHALANX_WEB_DEPS}/prefix)
if(NOT EXISTS "${WEB}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in '${PHALANX_WEB_DEPS}': run scripts/setup-web and pass the folder it prints as PHALANX_WEB_DEPS")
endif()

function(phalanx_web_target name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  if(A_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}")
  endif()
  if(A_LIBS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${A_LIBS}")
  endif()
  if(A_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${A_DEFINES}")
  endif()
endfunction()

set(HOST ${WEB}/hostinclude)
phalanx_web_target(glm::glm INCLUDES ${HOST})
phalanx_web_target(fmt::fmt INCLUDES ${HOST} DEFINES FMT_HEADER_ONLY)
phalanx_web_target(spdlog::spdlog INCLUDES ${HOST} DEFINES "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY;SPDLOG_NO_THREAD_ID")
phalanx_web_target(CLI11::CLI11 INCLUDES ${HOST})
phalanx_web_target(nlohmann_json::nlohmann_json INCLUDES ${HOST})
phalanx_web_target(Threads::Threads)
phalanx_web_target(OpenGL::GL)
# WebGL 2 is OpenGL ES 3.0, which emscripten links directly; our own epoxy/gl.h stands for libepoxy.
phalanx_web_target(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/platform/render/web)
phalanx_web_target(SDL2::SDL2 INCLUDES ${WEB}/include/SDL2 LIBS ${WEB}/lib/libSDL2.a)
phalanx_web_target(PkgConfig::BULLET INCLUDES ${WEB}/include/bullet
  LIBS "${WEB}/lib/libBulletDynamics.a;${WEB}/lib/libBulletCollision.a;${WEB}/lib/libLinearMath.a")
phalanx_web_target(PkgConfig::NETTLE INCLUDES ${WEB}/include LIBS ${WEB}/lib/libnettle.a)
phalanx_web_target(GTest::gtest INCLUDES ${WEB}/include LIBS ${WEB}/lib/libgtest.a)
phalanx_web_target(GTest::gmock INCLUDES ${WEB}/include LIBS ${WEB}/lib/libgmock.a)
set(RECAST_INCLUDE_DIR ${WEB}/include/recastnavigation)
set(RECAST_LIB ${WEB}/lib/libRecast.a)
set(DETOUR_LIB ${WEB}/lib/libDetour.a)
set(DETOUR_CROWD_LIB ${WEB}/lib/libDetourCrowd.a)
set(STB_INCLUDE_DIR ${HOST}/stb)

# Exceptions are part of the game's error handling (bad files, bad values): caught, not ignored.
add_compile_options(-fexceptions -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Debian's emscripten finds acorn (its JavaScript optimiser's parser) only through NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
