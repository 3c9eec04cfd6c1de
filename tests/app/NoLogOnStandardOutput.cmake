# Runs a test binary (BINARY, with FILTER) and fails when its standard output
# holds a log line ("I:" or "E:", thread, time, text): log lines belong on
# standard error or in the log file. With EXPECT_STDERR the binary must have
# logged on standard error, so that the check is known to look at lines.
execute_process(COMMAND ${BINARY} --gtest_filter=${FILTER}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${BINARY} failed (${status}):\n${out}")
endif()
if(NOT out MATCHES "tests? from")
  message(FATAL_ERROR "${BINARY} ran no test for ${FILTER}")
endif()
string(REGEX MATCH "(^|\n)[IE]:[0-9]+:[0-9]+:[^\n]*" line "${out}")
if(line)
  message(FATAL_ERROR "log line on standard output:${line}")
endif()
if(EXPECT_STDERR AND NOT err MATCHES "(^|\n)[IE]:[0-9]+:[0-9]+:")
  message(FATAL_ERROR "no log line reached standard error; the check would not see one")
endif()
