# The chip boards: a pseudo-terminal stands in for the serial board, a
# recording fake for the parallel port's calls.
file(GLOB BOARD_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(board_tests ${BOARD_TEST_SOURCES})
target_link_libraries(board_tests vordane_board vordane_playtools GTest::gtest GTest::gtest_main)
target_compile_definitions(board_tests PRIVATE VORDANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(board_tests vordane-play)
gtest_discover_tests(board_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
