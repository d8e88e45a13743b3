# Runs cvshell on a script and compares what it writes with the expected
# files, pointers masked. Run by CTest through cv_script_test:
#   cmake -DSHELL=<cvshell> -DSCRIPT=<file> -DEXPECTED=<base> [-DARGS=a;b]
#         [-DEXIT=<status>] [-DWORK=<folder>] -P CvScriptTest.cmake
# <base>.out holds the expected standard output, <base>.err the expected
# standard error; the script's path is shown by its file name. A pointer is "0x" or "P" followed by 8 to 16 hex digits;
# each becomes "<pointer>" on both sides before comparing.
if(NOT DEFINED EXIT)
  set(EXIT 0)
endif()
if(NOT DEFINED WORK)
  set(WORK ".")
endif()
execute_process(
  COMMAND "${SHELL}" ${ARGS} "${SCRIPT}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

# The script's path as given is reported under its file name, so that the
# expected files do not depend on where the tree lies.
get_filename_component(script_name "${SCRIPT}" NAME)
string(REPLACE "${SCRIPT}" "${script_name}" out "${out}")
string(REPLACE "${SCRIPT}" "${script_name}" err "${err}")

function(mask_pointers var)
  string(REGEX REPLACE "(0x|P)[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?[0-9a-fA-F]?"
         "<pointer>" masked "${${var}}")
  set(${var} "${masked}" PARENT_SCOPE)
endfunction()

set(failed FALSE)
if(NOT status STREQUAL "${EXIT}")
  message(SEND_ERROR "exit status ${status}, expected ${EXIT}")
  set(failed TRUE)
endif()
foreach(stream out err)
  file(READ "${EXPECTED}.${stream}" expected)
  set(actual "${${stream}}")
  mask_pointers(expected)
  mask_pointers(actual)
  if(NOT actual STREQUAL expected)
    message(SEND_ERROR "standard ${stream} differs from ${EXPECTED}.${stream}\n"
                       "--- expected\n${expected}--- actual\n${actual}---")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${SCRIPT}: output differs")
endif()
