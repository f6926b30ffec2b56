// Stands in for vcruntime_new.h: the declarations of operator new and delete
// in all their forms, and std::nothrow and std::align_val_t, as the Visual C++
// runtime declares them. Their definitions are the runtime's static part,
// here cmake/msvc/src/new_delete.cpp.
#pragma once
#include <vcruntime.h>

#pragma pack(push, 8)
extern "C++" {

namespace std {
// A distinct type without enumerators, so an alignment cannot be mistaken for a size: operator
// delete(void*, size_t) and operator delete(void*, std::align_val_t) stay separate overloads. A
// number needs a cast, as in std::align_val_t(64).
enum class align_val_t : size_t {};
struct nothrow_t {
    // Being explicit, it stops an empty {} argument from converting to nothrow_t and selecting a
    // non-throwing overload by accident.
    explicit nothrow_t() = default;
};
extern nothrow_t const nothrow;
}  // namespace std

#ifndef __NOTHROW_T_DEFINED
#define __NOTHROW_T_DEFINED
#endif

// Reports failure by throwing std::bad_alloc, so callers do not test the result for null.
[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t _Size);
// Reports failure by returning null; because it is noexcept, a new expression checks for null
// before running the constructor.
[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t _Size, std::nothrow_t const&) noexcept;
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t _Size);
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t _Size, std::nothrow_t const&) noexcept;
void __cdecl operator delete(void* _Block) noexcept;
// A new expression calls this form when the constructor throws after new (std::nothrow) has
// allocated; an ordinary delete expression does not select it.
void __cdecl operator delete(void* _Block, std::nothrow_t const&) noexcept;
void __cdecl operator delete[](void* _Block) noexcept;
void __cdecl operator delete[](void* _Block, std::nothrow_t const&) noexcept;
// _Size must be the size that was requested from operator new.
void __cdecl operator delete(void* _Block, size_t _Size) noexcept;
void __cdecl operator delete[](void* _Block, size_t _Size) noexcept;

// Memory from the aligned forms must go back through a delete that takes the same _Al.
[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t _Size, std::align_val_t _Al);
[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t _Size, std::align_val_t _Al,
                                                               std::nothrow_t const&) noexcept;
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t _Size, std::align_val_t _Al);
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t _Size, std::align_val_t _Al,
                                                                 std::nothrow_t const&) noexcept;
void __cdecl operator delete(void* _Block, std::align_val_t _Al) noexcept;
void __cdecl operator delete(void* _Block, std::align_val_t _Al, std::nothrow_t const&) noexcept;
void __cdecl operator delete[](void* _Block, std::align_val_t _Al) noexcept;
void __cdecl operator delete[](void* _Block, std::align_val_t _Al, std::nothrow_t const&) noexcept;
void __cdecl operator delete(void* _Block, size_t _Size, std::align_val_t _Al) noexcept;
void __cdecl operator delete[](void* _Block, size_t _Size, std::align_val_t _Al) noexcept;

#ifndef __PLACEMENT_NEW_INLINE
#define __PLACEMENT_NEW_INLINE
// Allocates nothing: the caller supplies storage that is large enough and suitably aligned, and
// the size is ignored.
[[nodiscard]] inline void* __cdecl operator new(size_t, void* _Where) noexcept { return _Where; }
// Runs if a constructor throws during placement new; it is empty because the storage still belongs
// to the caller.
inline void __cdecl operator delete(void*, void*) noexcept {}
#endif
#ifndef __PLACEMENT_VEC_NEW_INLINE
#define __PLACEMENT_VEC_NEW_INLINE
[[nodiscard]] inline void* __cdecl operator new[](size_t, void* _Where) noexcept { return _Where; }
inline void __cdecl operator delete[](void*, void*) noexcept {}
#endif
}
#pragma pack(pop)
