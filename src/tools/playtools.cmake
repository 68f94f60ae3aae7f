# Included by src/tools/CMakeLists.txt: what vordane-play, vordane-compile
# and their benchmark share.
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(PLAY_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_library(vordane_playtools STATIC
  ${CMAKE_CURRENT_LIST_DIR}/songload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playtrack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chiprender.cpp
  ${CMAKE_CURRENT_LIST_DIR}/busdecode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logrecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logcheck.cpp)
target_link_libraries(vordane_playtools PUBLIC vordane_song vordane_driver vordane_formats vordane_gzip PkgConfig::PLAY_SNDFILE
                      PkgConfig::SOXR)
