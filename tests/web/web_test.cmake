# The browser pages as one test: run.sh builds them with Emscripten next to this build and
# drives them in headless Chromium; it reports a skip where the browser tools are missing.
add_test(NAME WebPages.InHeadlessChromium
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web)
# Alone, so that the page's wall-clock timing does not compete with the rest of the suite.
set_tests_properties(WebPages.InHeadlessChromium PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE
                     SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The page's key codes are plain C++: tested natively.
add_executable(zk_web_tests ${CMAKE_CURRENT_LIST_DIR}/browser_keys_test.cpp
                            ${CMAKE_SOURCE_DIR}/src/host/web/browser_keys.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/page_keys_test.cpp
                            ${CMAKE_SOURCE_DIR}/src/host/web/page_keys.cpp)
target_link_libraries(zk_web_tests PRIVATE zk_host GTest::gtest GTest::gtest_main)
gtest_discover_tests(zk_web_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
