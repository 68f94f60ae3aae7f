# The command-line parser, and every program's command line run as a user
# runs it.
file(GLOB CLI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(cli_tests ${CLI_TEST_SOURCES})
target_link_libraries(cli_tests vordane_cli GTest::gtest GTest::gtest_main)
target_compile_definitions(cli_tests PRIVATE VORDANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(cli_tests vordane vordane-play vordane-compile opl2-render vordane-bank)
gtest_discover_tests(cli_tests DISCOVERY_TIMEOUT 60)
