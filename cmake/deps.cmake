# Third-party libraries: installed by scripts/setup.sh, never copied here.

# ---- Dear ImGui ----------------------------------------------------------------
# Built from source: the plugin and the host must share one release and one
# configuration, since the plugin draws on the host's context. Each binary that
# draws gets its own static copy (`add_imgui_copy`), with hidden symbols.
set(KESTRUNE_IMGUI_SOURCES
    ${KESTRUNE_IMGUI_DIR}/imgui.cpp
    ${KESTRUNE_IMGUI_DIR}/imgui_draw.cpp
    ${KESTRUNE_IMGUI_DIR}/imgui_tables.cpp
    ${KESTRUNE_IMGUI_DIR}/imgui_widgets.cpp)

function(add_imgui_copy name)
  add_library(${name} STATIC ${KESTRUNE_IMGUI_SOURCES})
  target_include_directories(${name} SYSTEM PUBLIC ${KESTRUNE_IMGUI_DIR})
  target_compile_options(${name} PRIVATE -w)  # not our code to warn about
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  # IMGUI_API stays empty: nothing of Dear ImGui leaves the binary it is linked into.
endfunction()

# ---- fmt -----------------------------------------------------------------------
if(WIN32 AND CMAKE_CROSSCOMPILING)
  # Debian ships fmt's headers only for the build machine; header-only mode
  # compiles them into the module without touching the rest of /usr/include.
  set(KESTRUNE_FMT_INCLUDE "${CMAKE_BINARY_DIR}/fmt-include")
  file(COPY /usr/include/fmt DESTINATION "${KESTRUNE_FMT_INCLUDE}")
  add_library(kestrune_fmt INTERFACE)
  target_include_directories(kestrune_fmt SYSTEM INTERFACE "${KESTRUNE_FMT_INCLUDE}")
  target_compile_definitions(kestrune_fmt INTERFACE FMT_HEADER_ONLY)
else()
  find_package(fmt REQUIRED)
  add_library(kestrune_fmt INTERFACE)
  target_link_libraries(kestrune_fmt INTERFACE fmt::fmt)
endif()

# ---- GoogleTest ------------------------------------------------------------------
if(KESTRUNE_TESTS AND WIN32 AND CMAKE_CROSSCOMPILING)
  # Debian's googletest package ships the sources, to be built with whatever
  # compiler a project uses: here the cross compiler, as static libraries.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # It defines GTest::gtest and GTest::gtest_main, as find_package would.
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()

# ---- Warnings ------------------------------------------------------------------
add_library(kestrune_warnings INTERFACE)
target_compile_options(kestrune_warnings INTERFACE -Wall -Wextra -Wpedantic)

# ---- The plugin's own parts ----------------------------------------------------
# The plugin's Dear ImGui copy, compiled into the module only.
add_imgui_copy(plugin_imgui)

# One object library per source folder; plugin/ puts them together into the
# module (and a static library for the tests). Symbols stay hidden: only the
# entry points marked for export leave the module.
function(add_kestrune_part name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC hostsdk kestrune_fmt plugin_imgui
                                PRIVATE kestrune_warnings)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_PARTS ${name})
endfunction()
