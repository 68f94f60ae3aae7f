# Included by tests/CMakeLists.txt: the instrument file formats, and the
# driver loading what they give (with the driver tests' rig).
include(GoogleTest)
file(GLOB INSTRUMENT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(instrument_tests ${INSTRUMENT_TEST_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/../driver/rig.cpp)
target_link_libraries(instrument_tests vordane_formats vordane_driver GTest::gtest GTest::gtest_main)
gtest_discover_tests(instrument_tests DISCOVERY_TIMEOUT 60)
