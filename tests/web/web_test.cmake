# The browser pages as one test: run.sh builds them with Emscripten next to this build and
# drives them in headless Chromium; it reports a skip where the browser tools are missing.
add_test(NAME WebPages.InHeadlessChromium
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web)
# Alone, so that the page's wall-clock timing does not compete with the rest of the suite.
# The site as an installed app: offline after one visit, updates, links of levels and plays.
add_test(NAME WebPages.AppInHeadlessChromium
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web app_test.js)
set_tests_properties(WebPages.InHeadlessChromium WebPages.AppInHeadlessChromium PROPERTIES
                     TIMEOUT 900 RUN_SERIAL TRUE SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# The page's key codes are plain C++: tested natively.
add_executable(zk_web_tests ${CMAKE_CURRENT_LIST_DIR}/browser_keys_test.cpp
                            ${CMAKE_SOURCE_DIR}/src/host/web/browser_keys.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/page_keys_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/page_description_test.cpp
                            ${CMAKE_SOURCE_DIR}/src/host/web/page_keys.cpp
                            ${CMAKE_SOURCE_DIR}/src/game/description.cpp
                            ${CMAKE_SOURCE_DIR}/src/editor/description.cpp)
target_link_libraries(zk_web_tests PRIVATE zk_host GTest::gtest GTest::gtest_main)
gtest_discover_tests(zk_web_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 60)
