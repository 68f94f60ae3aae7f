# Included by bench/CMakeLists.txt: a program of its own, it prints its figures.
add_executable(play_bench ${CMAKE_CURRENT_LIST_DIR}/play_bench.cpp)
target_link_libraries(play_bench vordane_playtools)
