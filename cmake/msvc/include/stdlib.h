// Stands in for the Universal CRT's stdlib.h over Wine's: adds the
// declarations the STL's <cstdlib> names that Wine's header lacks
// (quick_exit, at_quick_exit, _set_abort_behavior, abs for long and long
// long), _dupenv_s (CLI11 reads the environment with it), and errno's names,
// which the real header brings with it.
#pragma once
#include_next <stdlib.h>
#include <errno.h>

#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP __declspec(noreturn) void __cdecl quick_exit(int);
_ACRTIMP unsigned int __cdecl _set_abort_behavior(unsigned int _Flags, unsigned int _Mask);
_ACRTIMP int __cdecl _crt_at_quick_exit(void(__cdecl*)(void));
_ACRTIMP errno_t __cdecl _dupenv_s(char** _Buffer, size_t* _BufferCount, char const* _VarName);
inline int __cdecl at_quick_exit(void(__cdecl* _Function)(void)) { return _crt_at_quick_exit(_Function); }
#ifdef __cplusplus
}

extern "C++" {
inline long __cdecl abs(long const _X) noexcept { return labs(_X); }
inline long long __cdecl abs(long long const _X) noexcept { return llabs(_X); }
}
#endif
