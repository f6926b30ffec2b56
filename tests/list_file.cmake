# A list written by hand, one entry a line: "#" and what follows it is a
# comment, blank lines are nothing, spaces around an entry are dropped. For
# the checks of the module's exports and imports.
#
#   read_list_file(<file> <out>)
function(read_list_file file out)
  file(STRINGS "${file}" lines)
  set(entries)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "")
      list(APPEND entries "${line}")
    endif()
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()
