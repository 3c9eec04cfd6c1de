# Marks a target as belonging to one sample variant. The 64 variant processes
# double samples and has the discrete signal type; the 32 variant uses float.
function(nodlet_set_variant target variant)
  if(variant STREQUAL "64")
    target_compile_definitions(${target} PUBLIC NODLET_DISCRETE=1)
  endif()
endfunction()

# Precompiled headers: the heaviest headers a target's files include are
# parsed once per target instead of in every file (-DNODLET_PCH=OFF parses
# them each time). What a target gets depends on its layer, so that no file
# sees a header of a layer above its own through them (scripts/check-layers):
#   base   the standard library headers most files include: everywhere
#   model  the module base and the parameter headers: every core library (model
#          up to hosts) and the tests of those folders
#   gui    the same plus wxWidgets' headers: widgets, editor, app and their tests
# Tests get GoogleTest's header as well. The module base reaches the sample
# type, so its headers are precompiled per variant; the variant-independent
# objects (cmake/NodletVariants.cmake) get only the headers listed under
# NODLET_COMMON_PCH, which reach no variant macro (their guard header, which
# comes first, would stop the build if one did).
option(NODLET_PCH "Precompile the heaviest headers (module base, wxWidgets, GoogleTest)" ON)
option(NODLET_TEST_PCH "Precompile GoogleTest's header for the tests" ON)
set(NODLET_PCH_MODEL
    ${PROJECT_SOURCE_DIR}/src/model/module/Nodlet.h
    ${PROJECT_SOURCE_DIR}/src/model/module/DeclaredNodlet.h
    ${PROJECT_SOURCE_DIR}/src/model/parameters/Parameter.h)
set(NODLET_PCH_WX <wx/wx.h>)
set(NODLET_PCH_STD <string> <cstdint> <vector> <algorithm> <atomic> <cmath> <memory> <cstring>
    <cstdio> <map> <functional> <mutex> <set> <thread> <array> <utility>)

# A precompiled header costs about as much as parsing its headers a few times:
# targets with fewer translation units of their own than this parse them in
# each file instead (decided after the variant-independent sources are moved
# out, see nodlet_prune_small_pch). In a unity build a target's translation
# units are its batches, not its files.
set(NODLET_PCH_MIN_SOURCES 5)
set(NODLET_PCH_MIN_BATCHES 4)

# nodlet_pch(target LAYER base|model|gui|none [TEST])
function(nodlet_pch target)
  cmake_parse_arguments(P "TEST" "LAYER" "" ${ARGN})
  set(common)
  set(variant)
  if(P_TEST AND NODLET_TEST_PCH)
    list(APPEND common <gtest/gtest.h>)
  endif()
  if(NODLET_PCH AND NOT P_LAYER STREQUAL "none")
    list(APPEND common ${NODLET_PCH_STD})
    if(P_LAYER STREQUAL "gui")
      list(APPEND common ${NODLET_PCH_WX})
    endif()
    if(P_LAYER MATCHES "^(model|gui)$")
      list(APPEND variant ${NODLET_PCH_MODEL})
    endif()
  endif()
  if(NOT common AND NOT variant)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${common} ${variant})
  set_property(TARGET ${target} PROPERTY NODLET_COMMON_PCH ${common})
  nodlet_pch_cache(${target})
endfunction()

# The tests' precompiled headers: the layer follows the folder (tests/widgets,
# editor and app are GUI; the other per-variant tests are core, from model up;
# the rest, utilities and platform, the standard library's).
function(nodlet_test_pch target)
  set(layer base)
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests/(widgets|editor|app)$")
    set(layer gui)
  elseif(target MATCHES "_(64|32)$")
    set(layer model)
  endif()
  nodlet_pch(${target} LAYER ${layer} TEST)
  nodlet_test_optimisation(${target})
endfunction()

# The test code itself is compiled at -O1 in optimised builds: it compiles
# faster, and the code under test keeps the build's own level. (At -O0 the
# inline code of the headers under test that the test files instantiate would
# be linked unoptimised into the code under test as well.)
function(nodlet_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

# The compiler cache takes compilations that use a precompiled header only
# with these settings (see its manual, "Precompiled headers"). The cache's
# check of headers changed while a file compiles stays on: without it, a
# header edited (a checkout, a merge) during a build leaves a result compiled
# from the old header filed under the new one, which every tree sharing the
# cache then gets.
function(nodlet_pch_cache target)
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros;${CCACHE_PROGRAM}")
    # gcc: lets the cache also take these compilations in its preprocessor mode.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
  endif()
endfunction()

# A test binary that ends through std::terminate writes the stack of the
# thread that called it (tests/support/TerminateReport.cpp). A file of the
# binary itself: from a static library the linker would drop it.
# Compiled on its own, so the binary's unity batches stay as they were.
function(nodlet_add_terminate_report target)
  set(report ${PROJECT_SOURCE_DIR}/tests/support/TerminateReport.cpp)
  target_sources(${target} PRIVATE ${report})
  set_source_files_properties(${report} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# One test binary per top-level folder (and variant). Sources are every .cpp
# below tests/<folder>; labels are passed on to CTest.
function(nodlet_add_test_binary name)
  cmake_parse_arguments(T "" "VARIANT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  nodlet_add_terminate_report(${name})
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
  # Window tests spend about half their time waiting (timers, the X server,
  # idle passes), the others keep a core busy: a test of the others counts as
  # two of ctest's job slots, so with -j twice the cores (scripts/test) the
  # waiting window tests fill the cores without the busy ones crowding them.
  set(processors 2)
  if(labels MATCHES "gui")
    set(timeout 300)
    set(processors 1)
  endif()
  # A CTest test a suite (cmake/NodletGuiSuites.cmake).
  nodlet_discover_suites(${name}
    PREFIX "${prefix}" LABELS "${labels}" TIMEOUT ${timeout} PROCESSORS ${processors})
  # The environment is a list, which the discovery script would split into
  # separate property arguments; a second include file, read after the one
  # that lists the discovered tests (${name}_TESTS), sets it whole.
  set(environment
      "XDG_CONFIG_HOME=${NODLET_TEST_HOME}/config"
      # A program started by a test scans no system VST 3 folder.
      "NODLET_VST3_FOLDERS="
      "XDG_DATA_HOME=${NODLET_TEST_HOME}/data"
      "XDG_CACHE_HOME=${NODLET_TEST_HOME}/cache"
      "NODLET_TEST_LOCALES=${PROJECT_SOURCE_DIR}/.cache/locale"
      # A program started by a test scans no system plug-in folder.
      "NODLET_VST_FOLDERS="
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

# Has CTest start the longest tests of this folder first (tests/LongTests.cmake);
# called at the end of each folder that lists tests, after their discovery.
# The program's own starts (RESOURCE_LOCK nodlet_app_start) run one after
# another, so together they are the least a test stage takes: one the list
# does not name yet starts early all the same, at a program start's usual
# cost, instead of after every other test, where the ones left over ran alone
# at the stage's end (the list is read again by CTest, after this).
set(NODLET_APP_START_COST 20)
function(nodlet_order_long_tests)
  include(${PROJECT_SOURCE_DIR}/tests/LongTests.cmake)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PROJECT_SOURCE_DIR}/tests/LongTests.cmake)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} RESOURCE_LOCK lock)
    get_test_property(${test} COST cost)
    if(lock AND "nodlet_app_start" IN_LIST lock AND NOT cost)
      set_tests_properties(${test} PROPERTIES COST ${NODLET_APP_START_COST})
    endif()
  endforeach()
endfunction()

# Drops the precompiled header of every target that compiles fewer than
# NODLET_PCH_MIN_SOURCES files itself; called once the project is configured.
function(nodlet_prune_small_pch)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _nodlet_prune_small_pch ${PROJECT_SOURCE_DIR})
endfunction()

function(_nodlet_prune_small_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(pch ${t} PRECOMPILE_HEADERS)
    if(NOT pch OR t MATCHES "_common$")  # the shared objects decide for themselves
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    set(n 0)
    foreach(s ${sources})
      if(s MATCHES "\\.(cpp|cc)$" AND NOT s MATCHES "\\$<")
        math(EXPR n "${n} + 1")
      endif()
    endforeach()
    set(minimum ${NODLET_PCH_MIN_SOURCES})
    get_target_property(unity ${t} UNITY_BUILD)
    if(unity)
      # Counted in batches of the libraries' size, also for the tests' larger
      # ones: a file compiled alone (SKIP_UNITY_BUILD_INCLUSION) may count on
      # the precompiled headers.
      set(batch ${NODLET_UNITY_BATCH})
      math(EXPR n "(${n} + ${batch} - 1) / ${batch}")
      set(minimum ${NODLET_PCH_MIN_BATCHES})
    endif()
    if(n LESS minimum)
      set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _nodlet_prune_small_pch(${sub})
  endforeach()
endfunction()
