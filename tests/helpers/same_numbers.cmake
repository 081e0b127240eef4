# cmake -DFIRST=program -DSECOND=program -P same_numbers.cmake: both programs
# must print the same numbers (their last line, which names the build, aside).
foreach(which FIRST SECOND)
  execute_process(COMMAND ${${which}} OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${${which}} failed: ${status}")
  endif()
  string(REGEX MATCH "[^\n]*\n$" last "${out}")
  message(STATUS "${${which}}: ${last}")
  string(REGEX REPLACE "[^\n]*\n$" "" ${which}_numbers "${out}")
endforeach()
if(NOT FIRST_numbers STREQUAL SECOND_numbers)
  message(FATAL_ERROR "the two builds draw different numbers")
endif()
