// Stands in for the Universal CRT's stdio.h over Wine's: adds the C99 and
// bounds-checked forms that the STL's <cstdio> names and Wine's header lacks,
// as the inline calls into ucrtbase.dll's __stdio_common_* that the real
// header makes.
#pragma once
#include_next <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

_ACRTIMP errno_t __cdecl _get_stream_buffer_pointers(FILE* _Stream, char*** _Base, char*** _Pointer,
                                                     int** _Count);

inline int __cdecl vfscanf(FILE* _File, const char* _Format, va_list _Args)
{
    return __stdio_common_vfscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, _File, _Format, NULL, _Args);
}
inline int __cdecl vscanf(const char* _Format, va_list _Args) { return vfscanf(stdin, _Format, _Args); }
inline int __cdecl vsscanf(const char* _Buffer, const char* _Format, va_list _Args)
{
    return __stdio_common_vsscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, _Buffer, (size_t)-1, _Format, NULL, _Args);
}
inline int __cdecl vsnprintf_s(char* _Buffer, size_t _Size, size_t _Count, const char* _Format, va_list _Args)
{
    const int _Result = __stdio_common_vsnprintf_s(_CRT_INTERNAL_LOCAL_PRINTF_OPTIONS, _Buffer, _Size, _Count,
                                                   _Format, NULL, _Args);
    return _Result < 0 ? -1 : _Result;
}

#ifdef __cplusplus
}
#endif
