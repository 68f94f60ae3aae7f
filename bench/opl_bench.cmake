# Included by bench/CMakeLists.txt.
add_executable(opl_bench ${CMAKE_CURRENT_LIST_DIR}/opl_bench.cpp)
target_link_libraries(opl_bench vordane_opl benchmark::benchmark)
