# Which Dear ImGui a tree holds, and whether it is the host's.
#
# Included by the build (cmake/deps.cmake), and run alone to check a tree
# before a build is made from it (scripts/package.sh):
#
#   cmake -DHOST_TREE=DIR -P cmake/imgui_release.cmake
#
# prints "Dear ImGui RELEASE, N style colours as the host builds it" and
# exits 0 when DIR, built the host's way (cmake/host_colours.cmake adds one
# entry), is the host's configuration; else prints why not and exits 1.

# The host's build of Dear ImGui: a release of the 1.7x line with a style
# colour table of 49 entries, one more than the line's stock 48. A module
# drawing on the host's context must have exactly that layout.
set(KESTRUNE_HOST_IMGUI_LINE "1.7x")
set(KESTRUNE_HOST_IMGUI_COLOURS 49)

# The release TREE's imgui.h names (IMGUI_VERSION, "1.75") into RELEASE_OUT,
# and how many entries its style colour enum has into COLOURS_OUT; both empty
# when TREE has no imgui.h, the count empty when the enum is not found.
function(imgui_release tree release_out colours_out)
  set(release "")
  set(colours "")
  if(EXISTS "${tree}/imgui.h")
    file(READ "${tree}/imgui.h" header)
    if(header MATCHES "#define IMGUI_VERSION +\"([^\"]+)\"")
      set(release "${CMAKE_MATCH_1}")
    endif()
    if(header MATCHES "enum ImGuiCol_[ \t\r]*\n{([^}]*)ImGuiCol_COUNT")
      string(REGEX MATCHALL "\n[ \t]*ImGuiCol_[A-Za-z0-9_]+[ \t]*," entries "${CMAKE_MATCH_1}")
      list(LENGTH entries colours)
    endif()
  endif()
  set(${release_out} "${release}" PARENT_SCOPE)
  set(${colours_out} "${colours}" PARENT_SCOPE)
endfunction()

# Why a build with RELEASE and COLOURS style colours is not the host's
# configuration, into OUT; empty when it is.
function(host_imgui_refusal release colours out)
  set(why "")
  if(release STREQUAL "")
    set(why "it has no imgui.h naming its release")
  elseif(NOT release MATCHES "^1\\.7[0-9]([^0-9]|$)")
    set(why "it is Dear ImGui ${release}, not a release of the host's ${KESTRUNE_HOST_IMGUI_LINE} line")
  elseif(NOT colours STREQUAL "${KESTRUNE_HOST_IMGUI_COLOURS}")
    set(why "built the host's way it has ${colours} style colours, not the host's ${KESTRUNE_HOST_IMGUI_COLOURS}")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT HOST_TREE)
    message(FATAL_ERROR "imgui_release.cmake: -DHOST_TREE=... is required")
  endif()
  imgui_release("${HOST_TREE}" release colours)
  # The host's way adds one entry to the stock table.
  if(NOT colours STREQUAL "")
    math(EXPR colours "${colours} + 1")
  endif()
  host_imgui_refusal("${release}" "${colours}" why)
  if(why)
    # Plain output, not CMake's error block: the caller prefixes its name.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${HOST_TREE} is not the host's Dear ImGui: ${why}")
    # CMake's script mode has no exit code of its own but an error's.
    message(FATAL_ERROR "")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "Dear ImGui ${release}, ${colours} style colours as the host builds it")
endif()
