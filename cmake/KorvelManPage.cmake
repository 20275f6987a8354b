# Makes the gzip'd man page of korvel-stt from its help: help2man reads the program's --help and
# --version, and every subcommand's own --help becomes a part of COMMANDS, so that the page holds
# each option the program takes. The sections help cannot give (EXIT STATUS, EXAMPLES) come from
# SECTIONS, a help2man include file.
# cmake -DPROGRAM=... -DHELP2MAN=... -DGZIP=... -DSECTIONS=... -DOUTPUT=.../korvel-stt.1.gz -P KorvelManPage.cmake
foreach(variable PROGRAM HELP2MAN GZIP SECTIONS OUTPUT)
  if(NOT ${variable})
    message(FATAL_ERROR "KorvelManPage.cmake: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()

# The subcommands are the indented first words of the lines under "Subcommands:".
string(REGEX MATCH "(SUBCOMMANDS|Subcommands):\n(.*)" subcommandText "${help}")
string(REPLACE "\n" ";" subcommandLines "${CMAKE_MATCH_2}")
set(subcommands "")
foreach(line IN LISTS subcommandLines)
  if(line MATCHES "^  ([a-z][a-z0-9-]*)( |$)")
    list(APPEND subcommands ${CMAKE_MATCH_1})
  elseif(NOT line MATCHES "^ ")
    break()
  endif()
endforeach()
if(NOT subcommands)
  message(FATAL_ERROR "no subcommands found in the help of ${PROGRAM}")
endif()

# Each subcommand's help as preformatted troff: a backslash is written \e, and a line that starts
# with a dot or a quote would be a request, so \& stands before it.
set(include "[COMMANDS]\n")
foreach(subcommand IN LISTS subcommands)
  execute_process(COMMAND ${PROGRAM} ${subcommand} --help OUTPUT_VARIABLE subHelp RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${subcommand} --help failed (${status})")
  endif()
  string(REPLACE "\\" "\\e" subHelp "${subHelp}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" subHelp "${subHelp}")
  string(APPEND include ".SS ${subcommand}\n.nf\n${subHelp}\n.fi\n")
endforeach()

get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
set(includeFile ${folder}/korvel-stt.h2m)
set(page ${folder}/korvel-stt.1)
file(READ ${SECTIONS} sections)
file(WRITE ${includeFile} "${include}\n${sections}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1
          "--name=prove that each drive can carry its cameras' recording load" --include=${includeFile}
          --output=${page} ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed (${status})")
endif()
# -n leaves the name and time out of the gzip header, so the same help gives the same file.
execute_process(COMMAND ${GZIP} -9 -n -c ${page} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed (${status})")
endif()
