# The browser pages as one test: run.sh builds them with Emscripten next to this build and
# drives them in headless Chromium; it reports a skip where the browser tools are missing.
add_test(NAME WebPages.InHeadlessChromium
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web)
set_tests_properties(WebPages.InHeadlessChromium PROPERTIES TIMEOUT 900)
