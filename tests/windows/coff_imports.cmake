# The imports of a PE module as llvm-readobj --coff-imports shows them, for
# the tests that read them (check_imports.cmake, check_system_imports.cmake).
#
#   coff_imports(<llvm-readobj> <module>)
#
# sets IMPORTED_DLLS, the DLLs in lower case in the module's order, and for
# each DLL X, IMPORTS_X: the names it takes from X.
function(coff_imports readobj module)
  execute_process(COMMAND ${readobj} --coff-imports ${module} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${readobj} failed on ${module}")
  endif()
  # "Import {" blocks: "Name: X.dll", then "Symbol: NAME (HINT)" rows.
  string(REGEX MATCHALL "Import {[^}]*}" blocks "${dump}")
  set(dlls)
  foreach(block IN LISTS blocks)
    string(REGEX MATCH "Name: ([^\n]+)" _ "${block}")
    string(TOLOWER "${CMAKE_MATCH_1}" dll)
    list(APPEND dlls ${dll})
    string(REGEX MATCHALL "Symbol: [^ \n]+" rows "${block}")
    list(TRANSFORM rows REPLACE "Symbol: " "")
    set(IMPORTS_${dll} ${rows} PARENT_SCOPE)
  endforeach()
  set(IMPORTED_DLLS ${dlls} PARENT_SCOPE)
endfunction()
