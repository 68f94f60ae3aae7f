# Included by tests/CMakeLists.txt: the starter bank and the demo song.
include(GoogleTest)
file(GLOB DATA_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(data_tests ${DATA_TEST_SOURCES})
target_link_libraries(data_tests vordane_banktext vordane_opl GTest::gtest_main)
target_compile_definitions(data_tests PRIVATE VORDANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
# The demo test runs the editor on the demo's key script.
add_dependencies(data_tests vordane)
gtest_discover_tests(data_tests DISCOVERY_TIMEOUT 60)
