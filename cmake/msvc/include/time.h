// Stands in for the Universal CRT's time.h over Wine's: adds struct timespec
// and timespec_get (C11), which the STL's <ctime> and <chrono> name, and
// localtime_s and gmtime_s, as the real header has them: inline calls of
// ucrtbase.dll's 64-bit forms.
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
_ACRTIMP errno_t __cdecl _gmtime64_s(struct tm*, const __time64_t*);
inline errno_t __cdecl localtime_s(struct tm* const _Tm, time_t const* const _Time)
{
    return _localtime64_s(_Tm, _Time);
}
inline errno_t __cdecl gmtime_s(struct tm* const _Tm, time_t const* const _Time) { return _gmtime64_s(_Tm, _Time); }
_ACRTIMP int __cdecl _timespec64_get(struct _timespec64* _Ts, int _Base);
inline int __cdecl timespec_get(struct timespec* const _Ts, int const _Base)
{
    return _timespec64_get((struct _timespec64*)_Ts, _Base);
}
#ifdef __cplusplus
}
#endif
#pragma pack(pop)
