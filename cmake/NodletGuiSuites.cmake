# Window tests, one CTest test a suite: each test of a window binary pays for
# a virtual display, the toolkit's start and the module registry (about 0.7 CPU
# s), so the tests of a suite share one process and one display, in order,
# while suites still run in parallel and apart. Suites of a parameterised test
# (their name has a "/", like the catalogue shards) are cut for parallel runs:
# they stay one CTest test a case.
#
#   nodlet_discover_gui_suites(<target> PREFIX <p> LABELS <l> TIMEOUT <s>
#                              [ENVIRONMENT <var=value>...])
#
# The list is made after each link (the binary lists its tests without a
# display) and read by CTest from an include file, as GoogleTest's discovery
# does.
function(nodlet_discover_gui_suites target)
  cmake_parse_arguments(G "" "PREFIX;LABELS;TIMEOUT" "ENVIRONMENT" ${ARGN})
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
      -D "ENVIRONMENT=${environment}"
      -D "RUNNER=${PROJECT_SOURCE_DIR}/tests/widgets/harness/run-gui-test"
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
