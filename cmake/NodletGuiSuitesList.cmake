# Writes the CTest tests of one window binary (see NodletGuiSuites.cmake):
# run with -P after the binary is linked.
execute_process(COMMAND "${BINARY}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# A bracket argument no test name can close.
function(_quoted out text)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

# A suite may take as long as several of its cases.
math(EXPR suite_timeout "${TIMEOUT} * 4")
if(suite_timeout LESS 600)
  set(suite_timeout 600)
endif()
set(properties "LABELS [==[${LABELS}]==] PROCESSORS 1")
if(ENVIRONMENT)
  string(APPEND properties " ENVIRONMENT [==[${ENVIRONMENT}]==]")
endif()
_quoted(runner "${RUNNER}")
_quoted(binary "${BINARY}")
_quoted(workdir "${WORKING_DIRECTORY}")
set(script "")

macro(_add name filter skip)
  _quoted(qname "${PREFIX}${name}")
  _quoted(qfilter "--gtest_filter=${filter}")
  string(APPEND script "add_test(${qname} ${runner} ${binary} ${qfilter})\n")
  string(APPEND script "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY ${workdir} ${properties}")
  if(${skip})
    string(APPEND script " TIMEOUT ${TIMEOUT}")
  else()
    string(APPEND script " TIMEOUT ${suite_timeout}")
  endif()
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
file(WRITE "${OUT}" "${script}")
