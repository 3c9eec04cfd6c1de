# Marks a target as belonging to one sample variant. The 64 variant processes
# double samples and has the discrete signal type; the 32 variant uses float.
function(nodlet_set_variant target variant)
  if(variant STREQUAL "64")
    target_compile_definitions(${target} PUBLIC NODLET_DISCRETE=1)
  endif()
endfunction()

# GoogleTest's header, precompiled once per target instead of parsed in every
# test file (-DNODLET_TEST_PCH=OFF to parse it each time).
option(NODLET_TEST_PCH "Precompile GoogleTest's header for the tests" ON)
function(nodlet_test_pch target)
  if(NODLET_TEST_PCH)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    nodlet_pch_cache(${target})
  endif()
endfunction()

# The compiler cache takes compilations that use a precompiled header only
# with these settings (see its manual, "Precompiled headers").
function(nodlet_pch_cache target)
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
  endif()
endfunction()

# One test binary per top-level folder (and variant). Sources are every .cpp
# below tests/<folder>; labels are passed on to CTest.
function(nodlet_add_test_binary name)
  cmake_parse_arguments(T "" "VARIANT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  nodlet_test_pch(${name})
  if(T_VARIANT)
    nodlet_set_variant(${name} ${T_VARIANT})
  endif()
  # Test discovery cannot pass a list of labels, so the labels are joined into
  # one ("engine-v64-threading"); ctest -L/-LE match them as regular expressions.
  string(REPLACE ";" "-" labels "${T_LABELS}")
  set(prefix "")
  if(T_VARIANT)
    set(prefix "v${T_VARIANT}.")
  endif()
  # Window tests walk the whole catalogue under Xvfb and need longer on a
  # small, busy machine.
  set(timeout 120)
  if(labels MATCHES "gui")
    set(timeout 300)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60 TEST_PREFIX "${prefix}"
    PROPERTIES LABELS "${labels}" TIMEOUT ${timeout})
  # The environment is a list, which the discovery script would split into
  # separate property arguments; a second include file, read after the one
  # that lists the discovered tests (${name}_TESTS), sets it whole.
  set(environment
      "XDG_CONFIG_HOME=${NODLET_TEST_HOME}/config"
      "XDG_DATA_HOME=${NODLET_TEST_HOME}/data"
      "XDG_CACHE_HOME=${NODLET_TEST_HOME}/cache"
      "NODLET_TEST_LOCALES=${PROJECT_SOURCE_DIR}/.cache/locale"
      # Tests that read shipped files find the source tree here, wherever
      # the build tree sits.
      "NODLET_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${environment_file}"
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
endfunction()
