# A "kestrune_mods_folder" value longer than any path (10 MB and 50 MB of
# "d/", each part a folder name): not scanned, the status line says so,
# nothing is logged, and the plugin's share of the run is small. The same
# value given to "kr_training_maps", which the plugin never reads, is the
# host program's own cost of reading and storing it: the run with the
# folder must take less than twice as long. With LIMIT_MEMORY (POSIX, no
# AddressSanitizer) both runs have their address space limited, so that
# memory the plugin would take for the value ends the run instead of swapping.
#
#   cmake -DHOST=<program;args> -DWORK=<dir> -DLIMIT_MEMORY=ON|OFF -P long_mods_folder.cmake
cmake_minimum_required(VERSION 3.23)  # string(TIMESTAMP) with %f

set(limit_kib 800000)
# The lines are far longer than the host takes by default (1 MiB): the bound
# is raised for them, since what is measured is the plugin's share.
set(longest_line 67108864)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Seconds (with microseconds) of one run of the host on `script`; fails the
# test unless it exits 0. Its output in `out_var`.
function(run_host script out_var seconds_var)
  if(LIMIT_MEMORY)
    set(command sh -c "ulimit -v ${limit_kib} && exec \"$@\"" sh ${HOST})
  else()
    set(command ${HOST})
  endif()
  string(TIMESTAMP start "%s.%f")
  execute_process(COMMAND ${command} --dir "${WORK}" --max-line ${longest_line} "${script}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(TIMESTAMP end "%s.%f")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${script}: exit ${rc}\n${err}")
  endif()
  # CMake's math has no fractions: microseconds as integers.
  string(REPLACE "." "" start "${start}")
  string(REPLACE "." "" end "${end}")
  math(EXPR micros "${end} - ${start}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${seconds_var} ${micros} PARENT_SCOPE)
endfunction()

set(failed 0)
foreach(megabytes IN ITEMS 10 50)
  math(EXPR parts "${megabytes} * 1000000 / 2")
  string(REPEAT "d/" ${parts} value)
  file(WRITE "${WORK}/folder.script" "kestrune_mods_folder ${value}\nui text\n")
  file(WRITE "${WORK}/host.script" "kr_training_maps ${value}\nui text\n")
  set(value "")

  run_host("${WORK}/host.script" host_out host_micros)
  run_host("${WORK}/folder.script" out micros)
  if(NOT out MATCHES "\nhost: text: 0 workshop maps\r?\nhost: text: Mods folder path is too long\r?\n")
    message(SEND_ERROR "${megabytes} MB: no status line saying the path is too long:\n${out}")
    set(failed 1)
  endif()
  # Nothing logged for it: only the lines a load and an unload write.
  string(REGEX MATCHALL "log: [^\r\n]*" host_logged "${host_out}")
  string(REGEX MATCHALL "log: [^\r\n]*" logged "${out}")
  if(NOT logged STREQUAL host_logged)
    message(SEND_ERROR "${megabytes} MB: logged \"${logged}\", where the host's own run logged \"${host_logged}\"")
    set(failed 1)
  endif()
  math(EXPR percent "${micros} * 100 / ${host_micros}")
  message(STATUS "${megabytes} MB: ${micros} us, the host's own ${host_micros} us (${percent}%)")
  if(percent GREATER_EQUAL 200)
    message(SEND_ERROR "${megabytes} MB: ${percent}% of the host's own time, not under 200%")
    set(failed 1)
  endif()
endforeach()
file(REMOVE "${WORK}/folder.script" "${WORK}/host.script")
if(failed)
  message(FATAL_ERROR "long_mods_folder.cmake: some sizes failed")
endif()
