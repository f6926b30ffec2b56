# The host's Dear ImGui configuration, made from a stock tree:
#
#   cmake -DFROM=STOCK_TREE -DTO=COPY -P cmake/host_colours.cmake
#
# The host builds Dear ImGui with one style colour more than the stock table,
# right before the button colours, so that every entry from ImGuiCol_Button on
# sits one place later. A module draws on the host's context, whose style
# holds that table: built against the stock table, it would read its button
# colour from the entry before the button's. This copies FROM to TO and adds
# the entry in the three places a colour lives: the enum, its name, and its
# value in each built-in style.
#
# The entry's name. What the host draws with it is the host's own affair,
# not known here; the name says only what it is to us: the host's entry, kept
# so that every later one stays at the host's index. Nothing of ours draws
# with it. Its value is a loud magenta in every built-in style, so that a
# module built against the stock table (whose button colour lands on this
# entry) shows its mistake on every button at a glance.
set(entry HostReserved)
set(value "ImVec4(1.00f, 0.00f, 1.00f, 1.00f)")

foreach(var FROM TO)
  if(NOT ${var})
    message(FATAL_ERROR "host_colours.cmake: -D${var}=... is required")
  endif()
endforeach()
if(NOT EXISTS "${FROM}/imgui.h")
  message(FATAL_ERROR "host_colours.cmake: no Dear ImGui tree at ${FROM}")
endif()

# A copy made from another tree may hold files this one lacks (imgui_tables.cpp
# of a later release): start afresh.
set(stamp "${TO}/.kestrune-host-colours-from")
if(EXISTS "${stamp}")
  file(READ "${stamp}" madeFrom)
  if(NOT madeFrom STREQUAL FROM)
    file(REMOVE_RECURSE "${TO}")
  endif()
endif()

# Files copied as they are keep their times, so a build sees them unchanged
# when this runs again; the three changed files are written only when their
# text changes.
set(changed imgui.h imgui.cpp imgui_draw.cpp)
set(exclude PATTERN .git EXCLUDE)
foreach(name IN LISTS changed)
  list(APPEND exclude PATTERN ${name} EXCLUDE)
endforeach()
file(COPY "${FROM}/" DESTINATION "${TO}" ${exclude})
file(WRITE "${stamp}" "${FROM}")

# Replaces every match of `pattern` in `text` by `replacement`, when there are
# exactly `count` of them: a tree not shaped as expected fails loudly here
# rather than building a table that is wrong in silence.
function(insert_entry text pattern replacement count what out)
  string(REGEX MATCHALL "${pattern}" found "${text}")
  list(LENGTH found n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "host_colours.cmake: ${FROM}: expected ${count} ${what}, found ${n}")
  endif()
  string(REGEX REPLACE "${pattern}" "${replacement}" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(write_if_changed name text)
  file(WRITE "${TO}/${name}.new" "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TO}/${name}.new" "${TO}/${name}"
                  RESULT_VARIABLE failed)
  file(REMOVE "${TO}/${name}.new")
  if(failed)
    message(FATAL_ERROR "host_colours.cmake: cannot write ${TO}/${name}")
  endif()
endfunction()

# The enum: the entry right before ImGuiCol_Button.
file(READ "${FROM}/imgui.h" text)
insert_entry("${text}" "\n([ \t]*)ImGuiCol_Button,"
             "\n\\1ImGuiCol_${entry},           // the host's own entry (cmake/host_colours.cmake)\n\\1ImGuiCol_Button,"
             1 "enum entry ImGuiCol_Button" text)
write_if_changed(imgui.h "${text}")

# Its name, as GetStyleColorName gives it.
file(READ "${FROM}/imgui.cpp" text)
insert_entry("${text}" "\n([ \t]*)case ImGuiCol_Button:"
             "\n\\1case ImGuiCol_${entry}: return \"${entry}\";\n\\1case ImGuiCol_Button:"
             1 "name of ImGuiCol_Button" text)
write_if_changed(imgui.cpp "${text}")

# Its value in each built-in style: StyleColorsDark, StyleColorsClassic,
# StyleColorsLight.
file(READ "${FROM}/imgui_draw.cpp" text)
insert_entry("${text}" "\n([ \t]*)colors\\[ImGuiCol_Button\\]"
             "\n\\1colors[ImGuiCol_${entry}]           = ${value};\n\\1colors[ImGuiCol_Button]"
             3 "built-in styles setting ImGuiCol_Button" text)
write_if_changed(imgui_draw.cpp "${text}")
