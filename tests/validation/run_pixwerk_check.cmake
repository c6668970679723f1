# Runs pixwerk_check in a fresh scratch directory and requires exactly the pass
# line on standard output, nothing on standard error, status 0, and the
# settings file Dear ImGui writes after a passing run.
#   cmake -DPROGRAM=<pixwerk_check> -DSCRATCH=<dir> -P run_pixwerk_check.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${PROGRAM}"
  WORKING_DIRECTORY "${SCRATCH}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(expected "imgui_impl_pixwerk validation passed.\n")
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "pixwerk_check printed:\n[${out}]\nexpected:\n[${expected}]")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "pixwerk_check wrote to standard error:\n${err}")
endif()
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "pixwerk_check exited with '${status}', expected 0")
endif()
if(NOT EXISTS "${SCRATCH}/imgui.ini")
  message(FATAL_ERROR "pixwerk_check passed but left no imgui.ini in its working directory")
endif()
