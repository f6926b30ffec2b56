// Stands in for the Universal CRT's wchar.h over Wine's. Wine's mbstate_t is
// an int, where Microsoft's is the struct _Mbstatet: the STL's facets and
// msvcp140.dll's exports name that struct (codecvt<char, char, _Mbstatet>),
// so it must be the real type. Wine's declarations of the functions that
// take one are moved aside by name, and declared here with the struct. Also
// the C99 functions the STL's <cwchar> names that Wine's header lacks.
#pragma once

#define mbstate_t __wine_int_mbstate_t
#define mbrlen __wine_mbrlen
#define mbrtowc __wine_mbrtowc
#define mbsrtowcs __wine_mbsrtowcs
#define wcrtomb __wine_wcrtomb
#define wcsrtombs __wine_wcsrtombs
#include_next <wchar.h>
#undef mbstate_t
#undef mbrlen
#undef mbrtowc
#undef mbsrtowcs
#undef wcrtomb
#undef wcsrtombs

#include <stdio.h>

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif

typedef _Mbstatet mbstate_t;

_ACRTIMP size_t __cdecl mbrlen(const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbrtowc(wchar_t*, const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbsrtowcs(wchar_t*, const char**, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcrtomb(char*, wchar_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcsrtombs(char*, const wchar_t**, size_t, mbstate_t*);
_ACRTIMP int __cdecl mbsinit(const mbstate_t*);
_ACRTIMP long double __cdecl wcstold(const wchar_t*, wchar_t**);
_ACRTIMP int __cdecl __stdio_common_vfwscanf(unsigned __int64, FILE*, const wchar_t*, _locale_t, va_list);
_ACRTIMP int __cdecl __stdio_common_vswscanf(unsigned __int64, const wchar_t*, size_t, const wchar_t*, _locale_t,
                                             va_list);

inline int __cdecl fwide(FILE*, int _Mode) { return _Mode; }
inline int __cdecl vfwscanf(FILE* _File, const wchar_t* _Format, va_list _Args)
{
    return __stdio_common_vfwscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, _File, _Format, NULL, _Args);
}
inline int __cdecl vwscanf(const wchar_t* _Format, va_list _Args) { return vfwscanf(stdin, _Format, _Args); }
inline int __cdecl vswscanf(const wchar_t* _Buffer, const wchar_t* _Format, va_list _Args)
{
    return __stdio_common_vswscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, _Buffer, (size_t)-1, _Format, NULL, _Args);
}

#ifdef __cplusplus
}
#endif
#pragma pack(pop)
