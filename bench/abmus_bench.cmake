add_executable(abmus_bench ${CMAKE_CURRENT_LIST_DIR}/abmus_bench.cpp)
target_link_libraries(abmus_bench vordane_abmus benchmark::benchmark)
