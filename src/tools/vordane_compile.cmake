# Included by src/tools/CMakeLists.txt.
add_executable(vordane-compile ${CMAKE_CURRENT_LIST_DIR}/vordane_compile.cpp)
target_link_libraries(vordane-compile vordane_playtools vordane_cli)
