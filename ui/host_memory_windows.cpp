// The Windows half of ui/host_memory.h: ReadProcessMemory on this very
// process, which fails (ERROR_PARTIAL_COPY, ERROR_NOACCESS) for memory that is
// not there or not readable.
#include "ui/host_memory.h"

#include <windows.h>

bool readHostMemory(const void* address, void* out, std::size_t size)
{
    if (size == 0)
        return true;
    SIZE_T got = 0;
    return ReadProcessMemory(GetCurrentProcess(), address, out, size, &got) && got == size;
}
