# Translation units that compile to the same object in both sample variants
# are compiled once and linked into both.
#
#   nodlet_share_independent_sources()
#
# Pairs every target named <name>_64 with its twin <name>_32. After the whole
# project is configured (so what is added to the targets later counts too),
# the sources a pair has in common are sorted by cmake/variant-scan.py: a
# source is variant-independent when nothing it includes names
# NODLET_DISCRETE or a definition the two targets (or the libraries they
# link) set differently. Those go into one object library, <name>_common,
# compiled with the 32 variant's flags; the rest stays per variant. A pair
# whose include folders or options differ shares nothing; a new or unknown
# file is per variant until the scan finds it independent.
#
# The scan runs again whenever a file it read changes. As a guard, the shared
# objects are compiled with a header that poisons the variant macros: a file
# that starts depending on the variant fails to compile there ("attempt to
# use poisoned") instead of being linked into the wrong variant.
find_program(NODLET_PYTHON python3)
option(NODLET_SHARE_INDEPENDENT "Compile variant-independent sources once" ON)

function(nodlet_share_independent_sources)
  if(NODLET_SHARE_INDEPENDENT AND NODLET_PYTHON)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _nodlet_share_all)
  endif()
endfunction()

function(_nodlet_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _nodlet_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_nodlet_share_all)
  _nodlet_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t64 ${targets})
    if(t64 MATCHES "^(.*)_64$")
      set(t32 ${CMAKE_MATCH_1}_32)
      get_target_property(type ${t64} TYPE)
      if(TARGET ${t32} AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        _nodlet_share_sources(${t64} ${t32})
      endif()
    endif()
  endforeach()
endfunction()

# A usage property (COMPILE_DEFINITIONS, COMPILE_OPTIONS, INCLUDE_DIRECTORIES)
# of a target with what its linked libraries pass on, transitively.
function(_nodlet_all_of target property out)
  set(result)
  set(queue ${target})
  set(seen)
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    set(values)
    set(libs)
    if(t STREQUAL target)
      get_target_property(values ${t} ${property})
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ivalues ${t} INTERFACE_${property})
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(list values ivalues)
      if(${list})
        list(APPEND result ${${list}})
      endif()
    endforeach()
    foreach(list libs ilibs)
      if(${list})
        list(APPEND queue ${${list}})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_nodlet_share_sources t64 t32)
  set(macros NODLET_DISCRETE)

  # The pair must compile alike but for definitions.
  foreach(property COMPILE_OPTIONS INCLUDE_DIRECTORIES)
    _nodlet_all_of(${t64} ${property} a)
    _nodlet_all_of(${t32} ${property} b)
    if(NOT "${a}" STREQUAL "${b}")
      return()
    endif()
  endforeach()

  # Definitions whose values differ between the variants are variant macros.
  _nodlet_all_of(${t64} COMPILE_DEFINITIONS defs64)
  _nodlet_all_of(${t32} COMPILE_DEFINITIONS defs32)
  set(differing ${defs64})
  list(REMOVE_ITEM differing ${defs32})
  set(only32 ${defs32})
  list(REMOVE_ITEM only32 ${defs64})
  list(APPEND differing ${only32})
  foreach(def ${differing})
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${def}")
    if(name)
      list(APPEND macros ${name})
    else()
      return()  # cannot tell what it defines: share nothing
    endif()
  endforeach()
  list(REMOVE_DUPLICATES macros)

  # The translation units both have.
  foreach(v 64 32)
    get_target_property(sources ${t${v}} SOURCES)
    get_target_property(dir ${t${v}} SOURCE_DIR)
    set(abs${v})
    foreach(s ${sources})
      if(s MATCHES "\\.(cpp|cc|c)$" AND NOT s MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE a)
        list(APPEND abs${v} ${a})
      endif()
    endforeach()
  endforeach()
  set(common_checked)
  foreach(s ${abs64})
    if(s IN_LIST abs32)
      list(APPEND common_checked ${s})
    endif()
  endforeach()
  if(NOT common_checked)
    return()
  endif()

  string(REGEX REPLACE "_32$" "" base ${t32})
  set(obj ${base}_common)
  set(work ${CMAKE_BINARY_DIR}/variant-independent)
  file(MAKE_DIRECTORY ${work})
  string(REPLACE ";" "\n" text "${common_checked}")
  file(WRITE ${work}/${obj}.sources "${text}\n")
  string(REPLACE ";" "," macro_arg "${macros}")
  execute_process(
    COMMAND ${NODLET_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/variant-scan.py ${work}/${obj}.sources
            ${macro_arg} ${PROJECT_SOURCE_DIR}/src,${PROJECT_SOURCE_DIR}/tests
    OUTPUT_VARIABLE scan RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(WARNING "variant scan failed for ${t32}: both variants compile all of it")
    return()
  endif()
  string(REGEX MATCH "independent;[^\n]*" independent "${scan}")
  string(REGEX MATCH "read;[^\n]*" read "${scan}")
  list(POP_FRONT independent)
  list(POP_FRONT read)
  if(NOT independent)
    return()
  endif()
  # Sorted again when a header changes or a shared source does (a source
  # compiled per variant stays correct whatever it starts to include).
  list(FILTER read EXCLUDE REGEX "\\.(cpp|cc|c)$")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${read} ${independent} ${PROJECT_SOURCE_DIR}/cmake/variant-scan.py)

  # The guard: the variant macros are poisoned in the shared objects.
  set(guard ${work}/${obj}.h)
  set(text "// Made by cmake/NodletVariants.cmake: these sources are compiled once for\n"
           "// both variants. A use of a poisoned macro here means a file started to\n"
           "// depend on the variant, and configuring again sorts it into the per-variant part.\n")
  foreach(m ${macros})
    string(APPEND text "#undef ${m}\n#pragma GCC poison ${m}\n")
  endforeach()
  file(WRITE ${guard}.new ${text})
  file(COPY_FILE ${guard}.new ${guard} ONLY_IF_DIFFERENT)

  # The shared objects are compiled in the top folder: an imported library
  # seen only in the folder that found it (pkg_check_modules without GLOBAL)
  # cannot be named here, so such a pair shares nothing.
  get_target_property(libs ${t32} LINK_LIBRARIES)
  foreach(lib ${libs})
    if(lib MATCHES "::" AND NOT TARGET ${lib})
      message(STATUS "${t64}/${t32}: compiled per variant (${lib} is not GLOBAL)")
      return()
    endif()
  endforeach()
  add_library(${obj} OBJECT ${independent})
  # Batches as large as the pair's own (the tests' are larger).
  get_target_property(batch ${t32} UNITY_BUILD_BATCH_SIZE)
  if(batch)
    set_target_properties(${obj} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
  get_target_property(defs ${t32} COMPILE_DEFINITIONS)
  get_target_property(opts ${t32} COMPILE_OPTIONS)
  get_target_property(incs ${t32} INCLUDE_DIRECTORIES)
  foreach(p libs defs opts incs)
    if(NOT ${p})
      set(${p})
    endif()
  endforeach()
  target_link_libraries(${obj} PRIVATE ${libs})
  target_compile_definitions(${obj} PRIVATE ${defs})
  target_include_directories(${obj} PRIVATE ${incs})
  target_compile_options(${obj} PRIVATE ${opts})
  # The guard comes first; where the pair has precompiled headers that reach
  # no variant macro (NODLET_COMMON_PCH, see cmake/NodletTargets.cmake), it
  # goes into them (a header included before the precompiled one would keep
  # the compiler from using it).
  get_target_property(pch ${t32} NODLET_COMMON_PCH)
  get_target_property(launcher ${t32} CXX_COMPILER_LAUNCHER)
  list(LENGTH independent n)
  set(minimum ${NODLET_PCH_MIN_SOURCES})
  get_target_property(unity ${obj} UNITY_BUILD)
  if(unity)
    set(batch ${NODLET_UNITY_BATCH})  # as nodlet_prune_small_pch counts
    math(EXPR batches "(${n} + ${batch} - 1) / ${batch}")
    set(minimum ${NODLET_PCH_MIN_BATCHES})
  else()
    set(batches ${n})
  endif()
  if(pch AND batches GREATER_EQUAL minimum)
    target_precompile_headers(${obj} PRIVATE ${guard} ${pch})
  else()
    target_compile_options(${obj} PRIVATE -include ${guard})
  endif()
  if(launcher)
    set_target_properties(${obj} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
  endif()

  foreach(v 64 32)
    set(keep ${abs${v}})
    list(REMOVE_ITEM keep ${independent})
    get_target_property(sources ${t${v}} SOURCES)
    set(other)
    foreach(s ${sources})
      if(NOT s MATCHES "\\.(cpp|cc|c)$" OR s MATCHES "\\$<")
        list(APPEND other ${s})
      endif()
    endforeach()
    set_property(TARGET ${t${v}} PROPERTY SOURCES ${keep} ${other} $<TARGET_OBJECTS:${obj}>)
  endforeach()
  message(STATUS "${t64}/${t32}: ${n} variant-independent sources compiled once")
endfunction()
