// Stands in for operator new and delete in all their forms, and for
// std::nothrow, which Microsoft's runtime links statically into each module
// (msvcrt.lib). As there: memory from the C runtime's heap (ucrtbase.dll's
// malloc and free, shared by every module in the process), the new handler
// tried before std::bad_alloc is thrown.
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

void* __cdecl operator new(size_t size) { return allocate(size); }
void* __cdecl operator new[](size_t size) { return allocate(size); }
void* __cdecl operator new(size_t size, std::nothrow_t const&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* __cdecl operator new[](size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
void __cdecl operator delete(void* block) noexcept { free(block); }
void __cdecl operator delete[](void* block) noexcept { free(block); }
void __cdecl operator delete(void* block, std::nothrow_t const&) noexcept { free(block); }
void __cdecl operator delete[](void* block, std::nothrow_t const&) noexcept { free(block); }
void __cdecl operator delete(void* block, size_t) noexcept { free(block); }
void __cdecl operator delete[](void* block, size_t) noexcept { free(block); }

void* __cdecl operator new(size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* __cdecl operator new[](size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* __cdecl operator new(size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept
{
    try {
        return allocateAligned(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* __cdecl operator new[](size_t size, std::align_val_t alignment, std::nothrow_t const& tag) noexcept
{
    return operator new(size, alignment, tag);
}
void __cdecl operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete(void* block, std::align_val_t, std::nothrow_t const&) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, std::align_val_t, std::nothrow_t const&) noexcept { _aligned_free(block); }
void __cdecl operator delete(void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
