# Third-party libraries: installed by scripts/setup.sh, never copied here.

# ---- Dear ImGui ----------------------------------------------------------------
# Built from source: the plugin and the host must share one release and one
# configuration, since the plugin draws on the host's context. Each binary that
# draws gets its own static copy (`add_imgui_copy`), with hidden symbols.
#
# Two layouts of the tree are known. The host's 1.7x line keeps its SDL2 and
# OpenGL 3 backends in examples/, with the gl3w loader they use in
# examples/libs/gl3w; from 1.80 on they live in backends/, and from 1.84 the
# OpenGL 3 backend carries its own loader (imgui_impl_opengl3_loader.h, as in
# Debian's 1.86). imgui_tables.cpp came in 1.80.

# The host's configuration: a copy of the tree in the build folder with the
# host's extra style colour (cmake/host_colours.cmake). Everything from here
# on, the module, the host program and the tests, builds from that copy; the
# stock tree stays at hand for a test that shows the difference.
set(KESTRUNE_IMGUI_STOCK_DIR "${KESTRUNE_IMGUI_DIR}")
if(KESTRUNE_IMGUI_HOST_COLOURS)
  set(host_tree "${CMAKE_BINARY_DIR}/imgui-host")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DFROM=${KESTRUNE_IMGUI_STOCK_DIR}" "-DTO=${host_tree}"
                          -P ${CMAKE_CURRENT_LIST_DIR}/host_colours.cmake
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot make the host's Dear ImGui configuration from ${KESTRUNE_IMGUI_STOCK_DIR}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_LIST_DIR}/host_colours.cmake
               ${KESTRUNE_IMGUI_STOCK_DIR}/imgui.h ${KESTRUNE_IMGUI_STOCK_DIR}/imgui.cpp
               ${KESTRUNE_IMGUI_STOCK_DIR}/imgui_draw.cpp)
  # Shadows the cache entry for the rest of the project.
  set(KESTRUNE_IMGUI_DIR "${host_tree}")
endif()

file(STRINGS "${KESTRUNE_IMGUI_DIR}/imgui.h" version_line REGEX "^#define IMGUI_VERSION +\"")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" KESTRUNE_IMGUI_VERSION "${version_line}")
message(STATUS "Dear ImGui ${KESTRUNE_IMGUI_VERSION} from ${KESTRUNE_IMGUI_DIR}")

# The library's own sources in tree DIR.
function(imgui_sources dir out)
  set(sources ${dir}/imgui.cpp ${dir}/imgui_draw.cpp ${dir}/imgui_widgets.cpp)
  if(EXISTS ${dir}/imgui_tables.cpp)
    list(APPEND sources ${dir}/imgui_tables.cpp)
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
imgui_sources(${KESTRUNE_IMGUI_DIR} KESTRUNE_IMGUI_SOURCES)

# The SDL2 and OpenGL 3 backends, and the GL loader when the tree has them
# apart: KESTRUNE_IMGUI_BACKENDS_DIR is empty when the tree has no backends.
set(KESTRUNE_IMGUI_BACKENDS_DIR "")
set(KESTRUNE_IMGUI_GL3W_DIR "")
foreach(dir backends examples)
  if(EXISTS ${KESTRUNE_IMGUI_DIR}/${dir}/imgui_impl_sdl.cpp
     AND EXISTS ${KESTRUNE_IMGUI_DIR}/${dir}/imgui_impl_opengl3.cpp)
    set(KESTRUNE_IMGUI_BACKENDS_DIR ${KESTRUNE_IMGUI_DIR}/${dir})
    break()
  endif()
endforeach()
if(KESTRUNE_IMGUI_BACKENDS_DIR AND NOT EXISTS ${KESTRUNE_IMGUI_BACKENDS_DIR}/imgui_impl_opengl3_loader.h
   AND EXISTS ${KESTRUNE_IMGUI_DIR}/examples/libs/gl3w/GL/gl3w.c)
  set(KESTRUNE_IMGUI_GL3W_DIR ${KESTRUNE_IMGUI_DIR}/examples/libs/gl3w)
endif()

# A static copy of Dear ImGui named NAME, from the configured tree or from
# TREE DIR.
function(add_imgui_copy name)
  cmake_parse_arguments(arg "" "TREE" "" ${ARGN})
  set(tree ${KESTRUNE_IMGUI_DIR})
  if(arg_TREE)
    set(tree ${arg_TREE})
  endif()
  imgui_sources(${tree} sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} SYSTEM PUBLIC ${tree})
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

# ---- CLI11 ---------------------------------------------------------------------
# The host program's command line. Header-only; a cross build takes its
# headers alone, as it does fmt's, without the rest of /usr/include.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(KESTRUNE_CLI11_INCLUDE "${CMAKE_BINARY_DIR}/cli11-include")
  file(COPY /usr/include/CLI DESTINATION "${KESTRUNE_CLI11_INCLUDE}")
  add_library(kestrune_cli11 INTERFACE)
  target_include_directories(kestrune_cli11 SYSTEM INTERFACE "${KESTRUNE_CLI11_INCLUDE}")
else()
  find_package(CLI11 CONFIG REQUIRED)
  add_library(kestrune_cli11 INTERFACE)
  target_link_libraries(kestrune_cli11 INTERFACE CLI11::CLI11)
endif()

# ---- GoogleTest ------------------------------------------------------------------
if(KESTRUNE_TESTS AND WIN32 AND CMAKE_CROSSCOMPILING)
  # Debian's googletest package ships the sources, to be built with whatever
  # compiler a project uses: here the cross compiler, as static libraries.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # With Microsoft's compiler, the tests use the same C runtime DLL as the
  # code they test (/MD), not gtest's default static one.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # It defines GTest::gtest and GTest::gtest_main, as find_package would.
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
endif()

# ---- Warnings ------------------------------------------------------------------
add_library(kestrune_warnings INTERFACE)
if(MSVC)
  # clang in cl mode: /W4 is its -Wall -Wextra (its -Wall would be -Weverything).
  target_compile_options(kestrune_warnings INTERFACE /W4 -Wpedantic)
else()
  target_compile_options(kestrune_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()

# ---- The plugin's own parts ----------------------------------------------------
# The plugin's Dear ImGui copy, compiled into the module only.
add_imgui_copy(plugin_imgui)

# One object library per source folder; plugin/ puts them together into the
# module (and a static library for the tests). Symbols stay hidden: only the
# entry points marked for export leave the module.
function(add_kestrune_part name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC pluginsdk kestrune_fmt plugin_imgui
                                PRIVATE kestrune_warnings)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_PARTS ${name})
endfunction()
