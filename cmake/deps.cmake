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

include(${CMAKE_CURRENT_LIST_DIR}/imgui_release.cmake)

# The host's configuration of the stock tree STOCK: a copy in the build
# folder with the host's extra style colour (cmake/host_colours.cmake), its
# path into OUT. Fails the configure when the copy is not the host's layout.
function(make_host_tree stock out)
  set(copy "${CMAKE_BINARY_DIR}/imgui-host")
  execute_process(COMMAND ${CMAKE_COMMAND} "-DFROM=${stock}" "-DTO=${copy}"
                          -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/host_colours.cmake
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Cannot make the host's Dear ImGui configuration from ${stock}")
  endif()
  imgui_release("${copy}" release colours)
  host_imgui_refusal("${release}" "${colours}" why)
  if(why)
    message(FATAL_ERROR "${stock} is not the host's Dear ImGui: ${why}. Set KESTRUNE_HOST_IMGUI_DIR to the "
                        "host's own tree (such as the one its SDK ships)")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/host_colours.cmake
               ${stock}/imgui.h ${stock}/imgui.cpp ${stock}/imgui_draw.cpp)
  set(${out} "${copy}" PARENT_SCOPE)
endfunction()

# The tree this build draws with (KESTRUNE_IMGUI_DIR from here on: the
# module, the host program and the tests all build from it), and the stock
# tree it was made from (KESTRUNE_IMGUI_STOCK_DIR, for a test that shows the
# difference).
if(KESTRUNE_IMGUI_HOST_COLOURS)
  if(NOT EXISTS "${KESTRUNE_HOST_IMGUI_DIR}/imgui.cpp")
    message(FATAL_ERROR "No Dear ImGui tree at ${KESTRUNE_HOST_IMGUI_DIR}: the host's build (KESTRUNE_IMGUI_HOST_COLOURS, "
                        "on by default in the MSVC ABI) needs the host's own Dear ImGui 1.7x tree, such as the one "
                        "its SDK ships: set KESTRUNE_HOST_IMGUI_DIR to it")
  endif()
  set(KESTRUNE_IMGUI_STOCK_DIR "${KESTRUNE_HOST_IMGUI_DIR}")
  make_host_tree("${KESTRUNE_IMGUI_STOCK_DIR}" built_tree)
  set(configuration "the host's configuration")
else()
  if(NOT EXISTS "${KESTRUNE_IMGUI_DIR}/imgui.cpp")
    message(FATAL_ERROR "No Dear ImGui tree at ${KESTRUNE_IMGUI_DIR}: run scripts/setup.sh "
                        "(it unpacks Dear ImGui ${KESTRUNE_IMGUI_PINNED} there) or set KESTRUNE_IMGUI_DIR")
  endif()
  set(KESTRUNE_IMGUI_STOCK_DIR "${KESTRUNE_IMGUI_DIR}")
  set(built_tree "${KESTRUNE_IMGUI_DIR}")
  set(configuration "stock")
endif()
imgui_release("${built_tree}" KESTRUNE_IMGUI_VERSION KESTRUNE_IMGUI_COLOURS)

# What the build is meant to have: the release and colour count that its
# programs must report (host_version_imgui), taken from what was asked for
# rather than read back from the tree in use. Asked for the host's build,
# that is the host tree's release with the host's table; and so it is in the
# MSVC ABI, the player's build, whatever was asked: built there with another
# Dear ImGui, its tests fail.
if(KESTRUNE_IMGUI_HOST_COLOURS OR MSVC)
  imgui_release("${KESTRUNE_HOST_IMGUI_DIR}" KESTRUNE_IMGUI_EXPECTED_RELEASE stock_colours)
  set(KESTRUNE_IMGUI_EXPECTED_COLOURS ${KESTRUNE_HOST_IMGUI_COLOURS})
else()
  imgui_release("${KESTRUNE_IMGUI_STOCK_DIR}" KESTRUNE_IMGUI_EXPECTED_RELEASE KESTRUNE_IMGUI_EXPECTED_COLOURS)
endif()

# Trees of other releases or tables, each for a host program that meets this
# build's module (tests/CMakeLists.txt): in the host's build, the project's
# own tree and the host's stock one; otherwise the host's configuration,
# when its tree is at hand. A tree with this build's release and table is no
# other.
set(KESTRUNE_IMGUI_OTHER_DIRS)
if(KESTRUNE_IMGUI_HOST_COLOURS)
  foreach(tree IN ITEMS "${KESTRUNE_IMGUI_DIR}" "${KESTRUNE_HOST_IMGUI_DIR}")
    if(EXISTS "${tree}/imgui.cpp")
      list(APPEND KESTRUNE_IMGUI_OTHER_DIRS "${tree}")
    endif()
  endforeach()
elseif(EXISTS "${KESTRUNE_HOST_IMGUI_DIR}/imgui.cpp")
  make_host_tree("${KESTRUNE_HOST_IMGUI_DIR}" host_tree)
  list(APPEND KESTRUNE_IMGUI_OTHER_DIRS "${host_tree}")
endif()
list(REMOVE_DUPLICATES KESTRUNE_IMGUI_OTHER_DIRS)
set(others)
foreach(tree IN LISTS KESTRUNE_IMGUI_OTHER_DIRS)
  imgui_release("${tree}" release colours)
  if(NOT (release STREQUAL KESTRUNE_IMGUI_VERSION AND colours STREQUAL KESTRUNE_IMGUI_COLOURS))
    list(APPEND others "${tree}")
  endif()
endforeach()
set(KESTRUNE_IMGUI_OTHER_DIRS ${others})

# Shadows the cache entry for the rest of the project.
set(KESTRUNE_IMGUI_DIR "${built_tree}")
# As the module's version resource says it too (plugin/version.rc.in).
set(KESTRUNE_IMGUI_BUILT "Dear ImGui ${KESTRUNE_IMGUI_VERSION}, ${KESTRUNE_IMGUI_COLOURS} style colours")
# Shown by the scripts, which show CMake's own "-- " lines only on failure.
message(NOTICE "${KESTRUNE_IMGUI_BUILT} (${configuration}), from ${KESTRUNE_IMGUI_DIR}")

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
# entry points and the plugin base's members (PLUGINSDK_PLUGIN, host/sdk_api.h),
# marked for export, leave the module.
function(add_kestrune_part name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE PLUGINSDK_PLUGIN)
  target_link_libraries(${name} PUBLIC pluginsdk kestrune_fmt plugin_imgui
                                PRIVATE kestrune_warnings)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_PARTS ${name})
endfunction()
