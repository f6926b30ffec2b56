// Stands in for internal_shared.h, a header of the STL's own build that is
// not among its published headers. Of it, filesystem.cpp (built into this
// layer for std::filesystem) uses a buffer owned by the C runtime's heap:
// __crt_unique_heap_ptr and _malloc_crt_t.
#pragma once
#include <stdlib.h>
#include <vcruntime.h>

template <typename _Ty>
class __crt_unique_heap_ptr {
public:
    __crt_unique_heap_ptr() noexcept = default;
    explicit __crt_unique_heap_ptr(_Ty* const _Ptr) noexcept : _Ptr(_Ptr) {}
    __crt_unique_heap_ptr(__crt_unique_heap_ptr&& _Other) noexcept : _Ptr(_Other.detach()) {}
    __crt_unique_heap_ptr& operator=(__crt_unique_heap_ptr&& _Other) noexcept
    {
        reset(_Other.detach());
        return *this;
    }
    ~__crt_unique_heap_ptr() { free(_Ptr); }

    _Ty* get() const noexcept { return _Ptr; }
    _Ty* detach() noexcept
    {
        _Ty* const _Old = _Ptr;
        _Ptr = nullptr;
        return _Old;
    }
    void reset(_Ty* const _New = nullptr) noexcept
    {
        free(_Ptr);
        _Ptr = _New;
    }
    explicit operator bool() const noexcept { return _Ptr != nullptr; }

private:
    _Ty* _Ptr = nullptr;
};

#define _malloc_crt_t(_Ty, _Count) (__crt_unique_heap_ptr<_Ty>(static_cast<_Ty*>(malloc((_Count) * sizeof(_Ty)))))
