# The browser pages: WebPages.Site builds them with Emscripten next to this build (run.sh
# without a test), and the page tests then drive them in headless Chromium, each entry a group
# of cases of one script (ZK_WEB_ONLY, a regular expression of case names; the cases of a group
# run in order, some on what the ones before them left). The entries share the machine with
# the rest of the suite; each reports a skip where the browser tools are missing.
add_test(NAME WebPages.Site
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web build)
set_tests_properties(WebPages.Site PROPERTIES FIXTURES_SETUP zk_web_site TIMEOUT 900 PROCESSORS 2
                     SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
function(zk_web_test name script cases)
  add_test(NAME WebPages.${name}
           COMMAND ${CMAKE_COMMAND} -E env ZK_WEB_ONLY=${cases} ZK_WEB_BUILT=1
                   ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/web ${script})
  # A browser is a renderer, a GPU process and the browser's own: two cores' worth, so that
  # `ctest -j N` leaves the other tests theirs.
  set_tests_properties(WebPages.${name} PROPERTIES FIXTURES_REQUIRED zk_web_site TIMEOUT 600 PROCESSORS 2
                       SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()
# The pages of both programs (web_test.js).
zk_web_test(GameAndEditor web_test.js "^(GamePage|EditorPage)\\.")
zk_web_test(Files web_test.js "^Files\\.")
zk_web_test(KeysPadsTouch web_test.js "^(Keys|Pad|Touch)\\.")
zk_web_test(ScriptsAndStorage web_test.js "^(ScriptedRun|Storage)\\.")
zk_web_test(Pacing web_test.js "^Pacing\\.")
# The site as an installed app, served from a sub-path, and links of levels and plays (app_test.js).
zk_web_test(App app_test.js "^(App|Storage)\\.")
zk_web_test(Links app_test.js "^(Links|Upload|Replay)\\.")
# Shared levels tried, links started once, failures said, the offline copy healed, updates in
# two tabs, a first visit's bytes, a phone held sideways (site_test.js).
zk_web_test(SharedLevelsAndPlays site_test.js "^(Trial|Links|Replay)\\.")
zk_web_test(SiteHealth site_test.js "^(Failures|Offline|Update|Download|Phone)\\.")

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
