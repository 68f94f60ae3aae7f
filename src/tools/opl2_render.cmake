# Included by src/tools/CMakeLists.txt.
add_executable(opl2-render ${CMAKE_CURRENT_LIST_DIR}/opl2_render.cpp)
target_link_libraries(opl2-render vordane_pc vordane_cli)
