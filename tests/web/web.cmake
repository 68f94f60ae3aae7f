# Included by tests/CMakeLists.txt: the browser host's own code, built and
# run natively (the page itself is tested in a browser: page_test.py).
include(GoogleTest)
file(GLOB WEB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
set(WEB_HOST ${CMAKE_SOURCE_DIR}/src/host/web)
add_executable(web_tests ${WEB_TEST_SOURCES} ${WEB_HOST}/web.cpp ${WEB_HOST}/clock.cpp ${WEB_HOST}/render.cpp
               ${WEB_HOST}/keymap.cpp)
target_link_libraries(web_tests vordane_host GTest::gtest_main)
target_compile_definitions(web_tests PRIVATE VORDANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
# The host is compared with the headless host and the player.
add_dependencies(web_tests vordane vordane-play)
gtest_discover_tests(web_tests DISCOVERY_TIMEOUT 60)
add_test(NAME web_serve COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/serve_test.py)
