# Runs the simulator on SCRIPT (as a file, or on standard input when STDIN is set) and checks
# its exit status and that its error output contains MESSAGE.
if(STDIN)
  execute_process(COMMAND ${SIM} INPUT_FILE ${SCRIPT} RESULT_VARIABLE status ERROR_VARIABLE errors
                  OUTPUT_QUIET)
else()
  execute_process(COMMAND ${SIM} ${SCRIPT} RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
endif()
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}; stderr: ${errors}")
endif()
string(FIND "${errors}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "stderr lacks \"${MESSAGE}\": ${errors}")
endif()
