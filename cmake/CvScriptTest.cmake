# Runs cvshell on a script and compares what it writes with the expected
# files, pointers masked. Run by CTest through cv_script_test:
#   cmake -DSHELL=<cvshell> -DSCRIPT=<file> -DEXPECTED=<base> [-DARGS=a;b]
#         [-DEXIT=<status>] [-DWORK=<folder>] [-DMODULE_LISTING=ON]
#         -P CvScriptTest.cmake
# <base>.out holds the expected standard output, <base>.err the expected
# standard error; the script's path is shown by its file name. Unless
# MODULE_LISTING is on, the list of the modules started (on standard
# output) and their one-line start and stop reports (on standard error)
# are left out of what the script wrote, so that a module added to the
# kernel does not change every script's expected files. A pointer is "0x" or "P" followed by 8 to 16 hex digits;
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

if(NOT MODULE_LISTING)
  string(REGEX REPLACE "Modules started: [0-9]+\n(  [a-z0-9]+ +[0-9]+  [^\n]*\\(0x[0-9a-f]+\\)\n)*"
         "" out "${out}")
  string(REGEX REPLACE "02(34|59): Module \"[a-z0-9]+\" \\(id [0-9]+\\) (initialised|terminated)\\.\n"
         "" err "${err}")
endif()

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
