// Reading the host's memory without trusting it: a read that fails instead of
// faulting where the memory is not there. One half per platform
// (host_memory_posix.cpp, host_memory_windows.cpp).
#pragma once

#include <cstddef>

// Copies `size` bytes at `address` in this process into `out`. False, with
// `out` unspecified, when any of them cannot be read (unmapped, or not
// readable): the system says so, where a plain read would end the process.
// Costs a system call: for a few reads, not for a frame's drawing.
bool readHostMemory(const void* address, void* out, std::size_t size);
