# The installed programs, their desktop files and the Debian package, and two builds of the
# programs from two checkouts that must be the same bytes, each as one test run by run.sh; a
# missing tool is reported as a skip. They install or package the whole build, so
# they come after the programs and the art are built.
foreach(mode tree metadata package readonly-mount desktop levels reproducible)
  add_test(NAME Install.${mode} COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh ${CMAKE_BINARY_DIR} ${mode})
  set_tests_properties(Install.${mode} PROPERTIES TIMEOUT 600
                       SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                       ENVIRONMENT "ZK_VERSION=${PROJECT_VERSION};ZK_LIBRETRO_CORE_DIR=${ZK_LIBRETRO_CORE_DIR}")
endforeach()
# Two whole builds of the programs: the slowest of them.
set_tests_properties(Install.reproducible PROPERTIES TIMEOUT 1800)
