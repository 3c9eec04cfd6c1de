# Writes the CTest tests of one test binary, a test a suite (see
# NodletGuiSuites.cmake): run with -P after the binary is linked. RUNNER, when
# given, runs the binary (the window tests' virtual display); TESTS_VAR names
# the list of the tests written, for the include files read after this one.
# A script run with -P starts with no policies set: without these, if()
# took the TRUE and FALSE passed to _add below for names of variables.
cmake_policy(VERSION 3.25)
execute_process(COMMAND "${BINARY}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# A bracket argument no test name can close.
function(_quoted out text)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

# A suite may take as long as several of its cases; so may a case of a
# parameterised suite, run alone (the sleepy-editor cases take up to 97 s of
# a 120 s test's limit on a loaded machine).
math(EXPR suite_timeout "${TIMEOUT} * 4")
if(suite_timeout LESS 600)
  set(suite_timeout 600)
endif()
if(NOT PROCESSORS)
  set(PROCESSORS 1)
endif()
set(properties "LABELS [==[${LABELS}]==] PROCESSORS ${PROCESSORS}")
if(ENVIRONMENT)
  string(APPEND properties " ENVIRONMENT [==[${ENVIRONMENT}]==]")
endif()
set(runner "")
if(RUNNER)
  _quoted(runner "${RUNNER}")
endif()
_quoted(binary "${BINARY}")
set(names "")
_quoted(workdir "${WORKING_DIRECTORY}")
set(script "")

macro(_add name filter skip)
  _quoted(qname "${PREFIX}${name}")
  _quoted(qfilter "--gtest_filter=${filter}")
  string(APPEND script "add_test(${qname} ${runner} ${binary} ${qfilter})\n")
  string(APPEND names " ${qname}")
  string(APPEND script "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${workdir} ${properties}")
  string(APPEND script " TIMEOUT ${suite_timeout}")
  if(${skip})
    # A case alone is skipped when it says so; a suite counts its skipped
    # cases as passed (GoogleTest lists them in its output).
    string(APPEND script " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  endif()
  string(APPEND script ")\n")
endmacro()

string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  # Drop GoogleTest's comments ("  # GetParam() = 3") and the trailing blanks.
  string(REGEX REPLACE "[ ]*#.*$" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^[^ ]")
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    if(NOT suite MATCHES "/")
      _add("${suite}" "${suite}.*" FALSE)
    endif()
  elseif(suite MATCHES "/")
    string(STRIP "${line}" case)
    _add("${suite}.${case}" "${suite}.${case}" TRUE)
  endif()
endforeach()
if(TESTS_VAR)
  string(APPEND script "set(${TESTS_VAR}${names})\n")
endif()
file(WRITE "${OUT}" "${script}")
