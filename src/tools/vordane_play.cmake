# Included by src/tools/CMakeLists.txt.
add_executable(vordane-play ${CMAKE_CURRENT_LIST_DIR}/vordane_play.cpp)
target_link_libraries(vordane-play vordane_playtools vordane_audio vordane_cli vordane_board)
