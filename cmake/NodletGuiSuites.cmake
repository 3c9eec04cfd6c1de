# Tests one CTest test a suite: each test process pays for its start (the
# binary's load, the module registry, the sanitizers' own set-up; about 40 ms
# of CPU for a core test, 0.7 s for a window test, which also starts a virtual
# display and the toolkit), so the tests of a suite share one process, in
# order, while suites still run in parallel and apart. Suites of a
# parameterised test (their name has a "/", like the catalogue shards) are cut
# for parallel runs: they stay one CTest test a case. A suite's output names
# the cases that failed.
#
#   nodlet_discover_suites(<target> PREFIX <p> LABELS <l> TIMEOUT <s>
#                          [PROCESSORS <n>] [RUNNER <script>]
#                          [ENVIRONMENT <var=value>...])
#   nodlet_discover_gui_suites(<target> PREFIX <p> LABELS <l> TIMEOUT <s>
#                              [ENVIRONMENT <var=value>...])
#
# The list is made after each link (the binary lists its tests without a
# display) and read by CTest from an include file, as GoogleTest's discovery
# does; it sets <target>_TESTS to the names it adds.
function(nodlet_discover_suites target)
  cmake_parse_arguments(G "" "PREFIX;LABELS;TIMEOUT;PROCESSORS;RUNNER" "ENVIRONMENT" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  string(REPLACE ";" "\\;" environment "${G_ENVIRONMENT}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "BINARY=$<TARGET_FILE:${target}>"
      -D "OUT=${list_file}"
      -D "PREFIX=${G_PREFIX}"
      -D "LABELS=${G_LABELS}"
      -D "TIMEOUT=${G_TIMEOUT}"
      -D "PROCESSORS=${G_PROCESSORS}"
      -D "ENVIRONMENT=${environment}"
      -D "RUNNER=${G_RUNNER}"
      -D "TESTS_VAR=${target}_TESTS"
      -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
      -P "${PROJECT_SOURCE_DIR}/cmake/NodletGuiSuitesList.cmake"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  file(WRITE "${include_file}"
       "if(EXISTS \"${list_file}\")\n"
       "  include(\"${list_file}\")\n"
       "else()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Window tests: a suite a process on a virtual display of its own.
function(nodlet_discover_gui_suites target)
  nodlet_discover_suites(${target} ${ARGN} PROCESSORS 1
    RUNNER ${PROJECT_SOURCE_DIR}/tests/widgets/harness/run-gui-test)
endfunction()
