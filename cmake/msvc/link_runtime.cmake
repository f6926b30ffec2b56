# Included by the MSVC-ABI toolchain (cmake/clang-cl-msvc.cmake) right after
# project(): every binary links the runtime's static part the toolchain made
# (cmake/msvc/src), named by its full path, so that a change to it links
# them again.
link_libraries("${KESTRUNE_MSVC_RUNTIME_DIR}/kestrune_msvcrt.lib")
