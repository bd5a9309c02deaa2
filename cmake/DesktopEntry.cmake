# Desktop entries that name a program by its absolute path, for the build's folder and for an
# install prefix alike. Also a script: cmake -DTEMPLATE=… -DPROGRAM=… -DOUTPUT=… -P DesktopEntry.cmake

# vivra_desktop_exec_program(<out> <path>)
# The path as the program of an Exec key: quoted when it holds a character the desktop-entry rules
# reserve (a space, among others), a literal "%" doubled, and the value's own escapes applied
# (a backslash is written twice, after the quoting's own).
function(vivra_desktop_exec_program out path)
  set(value "${path}")
  string(REPLACE "%" "%%" value "${value}")
  string(REGEX MATCH "[ \t\n\"'\\\\><~|&;$*?#()`]" reserved "${value}")
  if(NOT reserved STREQUAL "")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# vivra_write_desktop_entry(<template> <program> <output>)
# Fills @VIVRA_DESKTOP_EXEC@ of the template with program, quoted as above.
function(vivra_write_desktop_entry template program output)
  vivra_desktop_exec_program(VIVRA_DESKTOP_EXEC "${program}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vivra_write_desktop_entry("${TEMPLATE}" "${PROGRAM}" "${OUTPUT}")
endif()
