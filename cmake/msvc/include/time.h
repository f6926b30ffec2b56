// Stands in for the Universal CRT's time.h over Wine's: adds struct timespec
// and timespec_get (C11), which the STL's <ctime> and <chrono> name, as the
// real header has them: an inline call of ucrtbase.dll's _timespec64_get.
#pragma once
#include_next <time.h>

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif
#ifndef _CRT_TIMESPEC_DEFINED
#define _CRT_TIMESPEC_DEFINED
struct _timespec64 {
    __time64_t tv_sec;
    long tv_nsec;
};
struct timespec {
    time_t tv_sec;
    long tv_nsec;
};
#endif
#ifndef TIME_UTC
#define TIME_UTC 1
#endif
_ACRTIMP int __cdecl _timespec64_get(struct _timespec64* _Ts, int _Base);
inline int __cdecl timespec_get(struct timespec* const _Ts, int const _Base)
{
    return _timespec64_get((struct _timespec64*)_Ts, _Base);
}
#ifdef __cplusplus
}
#endif
#pragma pack(pop)
