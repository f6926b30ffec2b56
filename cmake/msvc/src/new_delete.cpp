// Stands in for operator new and delete in all their forms, and for
// std::nothrow, which Microsoft's runtime links statically into each module
// (msvcrt.lib). As there: memory from the C runtime's heap (ucrtbase.dll's
// malloc and free, shared by every module in the process), the new handler
// tried before std::bad_alloc is thrown. Each is a weak definition: a program
// may replace any of them (the tests count allocations), and Microsoft's
// library, whose forms sit in an object file each, lets it.
#include <malloc.h>
#include <stdlib.h>
#include <vcruntime_exception.h>
#include <vcruntime_new.h>

extern "C" _ACRTIMP int __cdecl _callnewh(size_t size);

std::nothrow_t const std::nothrow{};

namespace {

void* allocate(size_t size)
{
    for (;;) {
        if (void* const block = malloc(size == 0 ? 1 : size))
            return block;
        if (_callnewh(size) == 0)
            throw std::bad_alloc();
    }
}

void* allocateAligned(size_t size, std::align_val_t alignment)
{
    for (;;) {
        if (void* const block = _aligned_malloc(size == 0 ? 1 : size, static_cast<size_t>(alignment)))
            return block;
        if (_callnewh(size) == 0)
            throw std::bad_alloc();
    }
}

}  // namespace

#define KESTRUNE_REPLACEABLE __attribute__((weak))

KESTRUNE_REPLACEABLE void* __cdecl operator new(size_t size) { return allocate(size); }
KESTRUNE_REPLACEABLE void* __cdecl operator new[](size_t size) { return allocate(size); }
KESTRUNE_REPLACEABLE void* __cdecl operator new(size_t size, std::nothrow_t const&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
KESTRUNE_REPLACEABLE void* __cdecl operator new[](size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
KESTRUNE_REPLACEABLE void __cdecl operator delete(void* block) noexcept { free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete[](void* block) noexcept { free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete(void* block, std::nothrow_t const&) noexcept { free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete[](void* block, std::nothrow_t const&) noexcept { free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete(void* block, size_t) noexcept { free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete[](void* block, size_t) noexcept { free(block); }

KESTRUNE_REPLACEABLE void* __cdecl operator new(size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
KESTRUNE_REPLACEABLE void* __cdecl operator new[](size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
KESTRUNE_REPLACEABLE void* __cdecl operator new(size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
    try {
        return allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
KESTRUNE_REPLACEABLE void* __cdecl operator new[](size_t size, std::align_val_t alignment, std::nothrow_t const& tag) noexcept
{
    return operator new(size, alignment, tag);
}
KESTRUNE_REPLACEABLE void __cdecl operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete[](void* block, std::align_val_t) noexcept { _aligned_free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete(void* block, std::align_val_t, std::nothrow_t const&) noexcept { _aligned_free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete[](void* block, std::align_val_t, std::nothrow_t const&) noexcept { _aligned_free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete(void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
KESTRUNE_REPLACEABLE void __cdecl operator delete[](void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
