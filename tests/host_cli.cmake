# The host program's command line: each row runs kestrune-host and checks its
# exit code and the first line it printed (stderr for a failure, stdout for
# success). A start that fails (exit 2) leaves stdout empty: nothing ran before it.
#
#   cmake -DHOST=<program;args> -DTABLE=cli|window -DWINDOW=ON|OFF -DPOSIX=ON|OFF
#         -DWORK=<dir> -DVERSION=<project version> -DIMGUI_RELEASE=<release> -DIMGUI_COLOURS=<count>
#         [-DLIMIT_MEMORY=ON] -P host_cli.cmake
#
#   cli     the options and the usage errors; files that fight back (with
#           POSIX: FIFOs, devices, links, a script from a pipe, and with a
#           window, a full disk under the screenshot, where the test may
#           mount one); script lines and output that fight back (a line over
#           the bound; with POSIX a read that fails, a full disk under stdout
#           and stderr, and with LIMIT_MEMORY memory that runs out)
#   window  --gui where no window can show: exits 2 at once (each run is
#           stopped after ROW_TIMEOUT s, 20 unless given, so a host that
#           spins fails the row); a screenshot, which needs no display, is
#           drawn all the same
#   prompt  the interactive prompt, in a terminal made by `script` (-DSCRIPT=):
#           `help`, `quit`, and the end of input on a fresh line
#   full_disk  a screenshot onto a full disk (with a window, POSIX), where the
#           test may mount one; elsewhere it prints "SKIPPED: ..." and CTest
#           reports it skipped (the test's SKIP_REGULAR_EXPRESSION)
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROW_TIMEOUT)
  set(ROW_TIMEOUT 20)  # seconds for one run of the host
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(script "${WORK}/script")
file(WRITE "${script}" "kestrune_enabled 1\n")
# A FIFO where the host is given a file: opened, it would wait for a writer forever.
if(POSIX)
  file(MAKE_DIRECTORY "${WORK}/home")
  execute_process(COMMAND mkfifo "${WORK}/fifo" "${WORK}/home/fifo" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "host_cli.cmake: mkfifo failed")
  endif()
  file(WRITE "${WORK}/add-fifo" "file add fifo\n")
  # Links for the screenshot: one that leads nowhere, one to an older picture.
  file(CREATE_LINK nowhere.png "${WORK}/dangling" SYMBOLIC)
  file(WRITE "${WORK}/old.png" "the old picture")
  file(CREATE_LINK old.png "${WORK}/link.png" SYMBOLIC)
endif()

if(TABLE STREQUAL "prompt")
  # Rows: what | standard input | a regex the terminal's output must hold | one it must not
  set(rows
    "help lists the lines, the labels and the ui verbs|help\\nkestrune_enabled\\n|Host console lines:.*\"Enable Kestrune\".*ui pick LABEL ROW.*host: kestrune_enabled = 0|error:"
    "the end of input leaves the prompt's line|kestrune_enabled\\n|kestrune> \r?\nlog: gtfo\r?\nhost: unloaded plugin|kestrune> log:"
    "quit ends the session: nothing after it runs|quit\\nmatch_end\\n|log: gtfo\r?\nhost: unloaded plugin|match ends"
  )
  set(failed 0)
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 what)
    list(GET fields 1 input)
    list(GET fields 2 want)
    list(GET fields 3 unwanted)
    execute_process(COMMAND sh -c "printf '${input}' | '${SCRIPT}' -qec \"'${HOST}' --dir '${WORK}/home'\" /dev/null"
                    TIMEOUT ${ROW_TIMEOUT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "${want}" OR out MATCHES "${unwanted}")
      message(SEND_ERROR "row \"${what}\": exit ${rc}, output:\n${out}${err}")
      set(failed 1)
    endif()
  endforeach()
  if(failed)
    message(FATAL_ERROR "host_cli.cmake (prompt): some rows failed")
  endif()
  return()
endif()

# What the version line names: the Dear ImGui release and colour count the
# build was asked for.
string(REPLACE "." "\\." version_re "kestrune-host ${VERSION}, Dear ImGui ${IMGUI_RELEASE}")

# Rows: what | environment for `cmake -E env` | arguments | exit code | first line (a regex, whole line)
#       [| what the run leaves in WORK: NAME=KIND ..., KIND one of link (a
#          symbolic link), absent (nothing, not even a link), png (a file that
#          reads as a PNG, links followed)]
# A row's fields are split at "|", its arguments, environment and files at spaces.
set(usage "\nusage: kestrune-host \\[--plugin FILE\\]")
# A picture drawn with no display: SDL's offscreen driver, software OpenGL. A
# sanitized host reports leaks of the GL libraries it loads: not ours.
set(draw_off_screen "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER")
if(TABLE STREQUAL "cli")
  set(rows
    "help on stdout||--help|0|usage: kestrune-host \\[--plugin FILE\\] \\[--dir DIR\\] \\[--echo\\] \\[--gui\\] \\[--frames N\\]"
    "-h as --help||-h|0|usage: kestrune-host .*"
    "help wins over a wrong option after it||--help --bogus|0|usage: kestrune-host .*"
    "the version line||--version|0|${version_re}, ${IMGUI_COLOURS} style colours"
    "an unknown option||--bogus|2|kestrune-host: unknown option --bogus"
    "an unknown short option||-x|2|kestrune-host: unknown option -x"
    "a value missing at the end||--dir|2|kestrune-host: --dir needs a value"
    "an option where the value should be||--plugin --echo ${script}|2|kestrune-host: --plugin needs a value"
    "an empty value||--dir= ${script}|2|kestrune-host: --dir needs a value"
    "a flag given a value||--echo=yes ${script}|2|kestrune-host: --echo takes no value"
    "two scripts||${script} other|2|kestrune-host: two scripts given: .*script and other"
    "a script that is not there||${WORK}/no-such-script|2|kestrune-host: cannot open .*no-such-script: No such file or directory"
    "a folder as the script||${WORK}|2|kestrune-host: cannot open .*cli: Is a directory"
  )
  if(POSIX)
    list(APPEND rows
      "a FIFO as the plugin is refused, not waited on||--plugin ${WORK}/fifo ${script}|2|kestrune-host: .*/fifo: not a regular file"
      "a device as the plugin||--plugin /dev/zero ${script}|2|kestrune-host: /dev/zero: not a regular file"
      "a character device as the script is refused, not read||/dev/null|2|kestrune-host: /dev/null: not a regular file or pipe"
      "file add on a FIFO neither waits nor opens it||--dir ${WORK}/home ${WORK}/add-fifo|1|error: file add fifo: cannot create fifo: File exists"
    )
  endif()
  if(WINDOW)
    list(APPEND rows
      "no frames||--frames 0 ${script}|2|kestrune-host: --frames must be 1 to 100000"
      "too many frames||--frames=100001 ${script}|2|kestrune-host: --frames must be 1 to 100000"
      "frames not a number||--frames 3x ${script}|2|kestrune-host: --frames must be 1 to 100000"
      "a screenshot into a missing folder fails before the script||--screenshot ${WORK}/no-such-folder/x.png ${script}|2|kestrune-host: cannot write .*no-such-folder.x\\.png: No such file or directory"
      "a screenshot onto a FIFO fails before the script, without waiting||--screenshot ${WORK}/fifo ${script}|2|kestrune-host: cannot write .*/fifo: not a regular file"
      "a screenshot onto a device fails before the script||--screenshot /dev/full ${script}|2|kestrune-host: cannot write /dev/full: not a regular file"
      "a screenshot onto a link that leads nowhere fails, and neither the link nor its target is touched||--screenshot ${WORK}/dangling ${script}|2|kestrune-host: cannot write .*/dangling: not a regular file|dangling=link nowhere.png=absent"
      "a screenshot through a link replaces the file it names and keeps the link|${draw_off_screen}|--frames 1 --screenshot ${WORK}/link.png ${script}|0|host: loaded plugin .*|link.png=link old.png=png"
    )
  else()
    list(APPEND rows
      "no window in this build||--gui ${script}|2|kestrune-host: --gui: this host was built without a window"
      "no screenshot in this build||--screenshot x.png ${script}|2|kestrune-host: --screenshot: this host was built without a window"
    )
  endif()
elseif(TABLE STREQUAL "window")
  # A sanitized host reports leaks of the libraries SDL loads (D-Bus) when a
  # display fails to open: not ours to find here.
  set(no_display "ASAN_OPTIONS=detect_leaks=0 --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER")
  set(rows
    "no display at all|${no_display}|--gui ${script}|2|kestrune-host: no display for the window: neither DISPLAY nor WAYLAND_DISPLAY is set .*"
    "no display, window only for some frames|${no_display}|--frames 5 ${script}|2|kestrune-host: no display for the window: .*"
    "a display that is not there says which|ASAN_OPTIONS=detect_leaks=0 --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER DISPLAY=:97|--gui ${script}|2|kestrune-host: no display for the window: no X server answers at DISPLAY=:97 .*"
    "a screenshot needs no display, not even the one DISPLAY names|${draw_off_screen} DISPLAY=:97|--screenshot ${WORK}/gone-display.png ${script}|0|host: loaded plugin .*|gone-display.png=png"
    "SDL's driver that shows nothing|ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy|--gui|2|kestrune-host: no display for the window: SDL's video driver \"dummy\" shows nothing .*"
    "SDL's offscreen driver|ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen|--gui ${script}|2|kestrune-host: no display for the window: SDL's video driver \"offscreen\" shows nothing .*"
  )
elseif(TABLE STREQUAL "full_disk")
  set(rows "")  # its one row is below
else()
  message(FATAL_ERROR "host_cli.cmake: -DTABLE=cli, window, prompt or full_disk")
endif()

# The first line of `text`, without its line end.
function(first_line text out_var)
  string(FIND "${text}" "\n" end)
  string(SUBSTRING "${text}" 0 ${end} line)
  set(${out_var} "${line}" PARENT_SCOPE)
endfunction()

set(failed 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 what)
  list(GET fields 1 env)
  list(GET fields 2 args)
  list(GET fields 3 want_rc)
  list(GET fields 4 want_line)
  set(leaves "")
  list(LENGTH fields field_count)
  if(field_count GREATER 5)
    list(GET fields 5 leaves)
  endif()
  separate_arguments(leaves UNIX_COMMAND "${leaves}")
  separate_arguments(env UNIX_COMMAND "${env}")
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${HOST} ${args}
                  WORKING_DIRECTORY "${WORK}" INPUT_FILE "${script}" TIMEOUT ${ROW_TIMEOUT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  if(want_rc EQUAL 0)
    first_line("${out}" line)
  else()
    first_line("${err}" line)
  endif()
  set(problems "")
  if(NOT rc STREQUAL want_rc)
    string(APPEND problems " exit ${rc}, not ${want_rc};")
  endif()
  if(NOT line MATCHES "^${want_line}$")
    string(APPEND problems " first line \"${line}\";")
  endif()
  if(want_rc EQUAL 2 AND NOT out STREQUAL "")
    string(APPEND problems " printed on stdout \"${out}\";")
  endif()
  if(TABLE STREQUAL "cli" AND want_rc EQUAL 2 AND line MATCHES "option|value|scripts|frames|built without")
    if(NOT err MATCHES "${usage}")
      string(APPEND problems " no usage after the reason;")
    endif()
  endif()
  foreach(left IN LISTS leaves)
    string(REPLACE "=" ";" left "${left}")
    list(GET left 0 name)
    list(GET left 1 kind)
    set(path "${WORK}/${name}")
    set(bytes "")
    if(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      file(READ "${path}" bytes LIMIT 4 HEX)
    endif()
    if(kind STREQUAL "link" AND NOT IS_SYMLINK "${path}")
      string(APPEND problems " ${name} is no longer a link;")
    elseif(kind STREQUAL "absent" AND (EXISTS "${path}" OR IS_SYMLINK "${path}"))
      string(APPEND problems " ${name} was made;")
    elseif(kind STREQUAL "png" AND NOT bytes STREQUAL "89504e47")
      string(APPEND problems " ${name} is not a PNG;")
    endif()
  endforeach()
  if(problems)
    message(SEND_ERROR "row \"${what}\" (kestrune-host ${args}):${problems}\n  stderr: ${err}")
    set(failed 1)
  endif()
endforeach()
# A script from a pipe is read as it comes, as `kestrune-host <(...)` gives
# one: the refusal of devices must not catch it.
if(TABLE STREQUAL "cli" AND POSIX)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo kestrune_enabled COMMAND ${HOST} /dev/stdin
                  WORKING_DIRECTORY "${WORK}" TIMEOUT ${ROW_TIMEOUT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "\nhost: kestrune_enabled = 0\n")
    message(SEND_ERROR "row \"a script from a pipe runs\": exit ${rc}\n  stdout: ${out}\n  stderr: ${err}")
    set(failed 1)
  endif()
endif()

# Script lines and output that fight back: a line longer than the host takes
# is refused without being gathered and the run goes on; a read that fails
# before the end, output that cannot be written and memory that runs out end
# the run with exit 2 and the reason, never an abort or a silent success.
# Each check: what | exit code | stderr's first line (a regex, whole line) |
# a regex stdout must match, then the command.
function(check_run what want_rc want_err want_out)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" TIMEOUT ${ROW_TIMEOUT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  first_line("${err}" line)
  set(problems "")
  if(NOT rc STREQUAL want_rc)
    string(APPEND problems " exit ${rc}, not ${want_rc};")
  endif()
  if(NOT line MATCHES "^${want_err}$")
    string(APPEND problems " stderr's first line \"${line}\";")
  endif()
  if(NOT out MATCHES "${want_out}")
    string(APPEND problems " stdout does not match \"${want_out}\";")
  endif()
  if(problems)
    message(SEND_ERROR "check \"${what}\":${problems}\n  stdout: ${out}\n  stderr: ${err}")
    set(failed 1 PARENT_SCOPE)
  endif()
endfunction()

if(TABLE STREQUAL "cli")
  set(shown "\nhost: kestrune_enabled = 1\nlog: gtfo\nhost: unloaded plugin\n$")  # the line after ran
  string(REPEAT "x" 1048575 most)
  file(WRITE "${WORK}/long-line" "kestrune_enabled 1\n#${most}x\nkestrune_enabled\n")
  file(WRITE "${WORK}/longest-line" "kestrune_enabled 1\n#${most}\n#${most}\r\nkestrune_enabled\n")
  set(most "")
  file(WRITE "${WORK}/short-lines" "kestrune_enabled 1\n#2345678901234567890\n#23456789012345678901\nkestrune_enabled\n")
  check_run("a line over 1 MiB is refused, and the lines after it run" 1 "error: line 2: longer than 1 MiB"
            "${shown}" ${HOST} --dir lines "${WORK}/long-line")
  check_run("lines of 1 MiB run, a CR before the line end not counted" 0 "" "${shown}"
            ${HOST} --dir lines "${WORK}/longest-line")
  check_run("--max-line sets the bound" 1 "error: line 3: longer than 20 bytes" "${shown}"
            ${HOST} --dir lines --max-line 20 "${WORK}/short-lines")
  if(POSIX)
    check_run("a read that fails is no end of the script" 2
              "kestrune-host: cannot read standard input: Is a directory" "\nhost: unloaded plugin\n$"
              sh -c "exec \"$0\" --dir lines < \"$1\"" ${HOST} "${WORK}")
    check_run("a failed write to standard output ends the run" 2
              "kestrune-host: cannot write standard output: No space left on device" ""
              sh -c "exec \"$0\" --dir lines \"$1\" > /dev/full" ${HOST} "${WORK}/script")
    check_run("the usage onto a full disk fails" 2
              "kestrune-host: cannot write standard output: No space left on device" ""
              sh -c "exec \"$0\" --help > /dev/full" ${HOST})
    file(WRITE "${WORK}/wrong-line" "jump\n")
    check_run("a failed write to standard error ends the run" 2 "" "\nhost: unloaded plugin\n$"
              sh -c "exec \"$0\" --dir lines \"$1\" 2> /dev/full" ${HOST} "${WORK}/wrong-line")
    if(LIMIT_MEMORY)
      # A bound raised past the memory there is: the host runs out, and says so.
      check_run("memory that runs out ends the run with the reason" 2 "kestrune-host: out of memory" ""
                sh -c "ulimit -v 400000 && head -c 600000000 /dev/zero | \"$0\" --dir lines --max-line 1073741824"
                ${HOST})
    endif()
  endif()
endif()

# The screenshot onto a full disk: a small memory disk, mounted in a private
# mount namespace (`unshare -m`, as root), holds an older picture and is then
# filled up. The save fails with the system's reason and exit 2, the old
# picture stays whole, and no temporary is left beside it.
if(TABLE STREQUAL "full_disk")
  find_program(UNSHARE unshare)
  execute_process(COMMAND ${UNSHARE} -m true RESULT_VARIABLE may_mount OUTPUT_QUIET ERROR_QUIET)
  if(NOT UNSHARE OR NOT may_mount EQUAL 0)
    message("SKIPPED: the screenshot onto a full disk needs a private mount namespace (unshare -m, as root)")
  else()
    file(MAKE_DIRECTORY "${WORK}/disk")
    file(WRITE "${WORK}/full-disk.sh" [=[
disk=$1; shift
mount -t tmpfs -o size=256k kestrune-full "$disk" || exit 90
printf 'the old picture' > "$disk/pic.png"
head -c 1048576 /dev/zero > "$disk/filler" 2>/dev/null
"$@" --screenshot "$disk/pic.png"
echo "exit $?"
echo "picture: $(cat "$disk/pic.png")"
echo "left: $(ls -A "$disk" | tr '
' ' ')"
]=])
    # A sanitized host reports leaks of the X and GL libraries it loads.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1
                            ${UNSHARE} -m sh "${WORK}/full-disk.sh" "${WORK}/disk" ${HOST} "${script}"
                    TIMEOUT ${ROW_TIMEOUT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    set(want_err "^kestrune-host: cannot write [^\n]*/disk/pic\\.png: No space left on device\n")
    if(NOT rc EQUAL 0 OR NOT out MATCHES "exit 2\npicture: the old picture\nleft: filler pic\\.png \n$"
       OR NOT err MATCHES "${want_err}")
      message(SEND_ERROR "row \"a screenshot onto a full disk keeps the old picture\": exit ${rc}\n"
                         "  stdout: ${out}\n  stderr: ${err}")
      set(failed 1)
    endif()
  endif()
endif()

if(failed)
  message(FATAL_ERROR "host_cli.cmake (${TABLE}): some rows failed")
endif()
