# The web build's executables. Under node (-sNODERAWFS: the real file system, content read from the
# source tree): `phalanx.js` (the headless commands) and `phalanx_tests.js`. In the browser:
# `phalanx_web.js` + `.wasm` + `.data` (the content folder, preloaded), loaded by web/index.html.
foreach(target phalanx phalanx_tests)
  if(TARGET ${target})
    target_link_options(${target} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sTOTAL_STACK=4MB)
  endif()
endforeach()

add_executable(phalanx_web ${CMAKE_SOURCE_DIR}/app/web/web_main.cpp)
target_link_libraries(phalanx_web PRIVATE phalanx_app phalanx_game phalanx_platform SDL2::SDL2)
target_link_options(phalanx_web PRIVATE
  -sENVIRONMENT=web -sTOTAL_STACK=4MB
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV -sFORCE_FILESYSTEM=1 -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/tools/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  # The interface's fonts, where an installed game keeps its copies.
  "SHELL:--preload-file /usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf@/content/fonts/LeagueSpartan-Black.otf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/content/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET phalanx_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/tools/pre.js)

# The page and its service worker beside the build's files, so the build folder is the site.
file(GLOB PHALANX_WEB_PAGE LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(TARGET phalanx_web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PHALANX_WEB_PAGE} $<TARGET_FILE_DIR:phalanx_web>
  # The home screen's icon is the desktop's (scripts/icon: the game's own picture of its crowd).
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/phalanx.png $<TARGET_FILE_DIR:phalanx_web>/icon.png
  COMMAND node ${CMAKE_SOURCE_DIR}/web/tools/stamp.js $<TARGET_FILE_DIR:phalanx_web>
  VERBATIM)
