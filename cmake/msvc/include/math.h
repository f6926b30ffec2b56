// Stands in for the Universal CRT's math.h over Wine's. Wine's header has the
// C99 functions only in part and classifies numbers with macros; the STL's
// <cmath> wants every function in its three types and the classifications as
// functions (it defines isnan and the comparisons itself, from clang's
// builtins). Here: the missing double and float functions as ucrtbase.dll
// exports them, the long double forms as the real header has them (inline
// calls of the double ones: long double is double in this ABI), and
// fpclassify and signbit as overloads.
#pragma once
#include_next <math.h>

#undef fpclassify
#undef signbit
#undef isinf
#undef isnan
#undef isnormal
#undef isfinite
#undef isgreater
#undef isgreaterequal
#undef isless
#undef islessequal
#undef islessgreater
#undef isunordered

#pragma pack(push, 8)
#ifdef __cplusplus
extern "C" {
#endif
typedef float float_t;
typedef double double_t;

_ACRTIMP double __cdecl erfc(double);
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP double __cdecl fma(double, double, double);
_ACRTIMP float __cdecl fmaf(float, float, float);
_ACRTIMP double __cdecl nan(const char*);
_ACRTIMP float __cdecl nanf(const char*);
_ACRTIMP double __cdecl nexttoward(double, long double);
_ACRTIMP float __cdecl nexttowardf(float, long double);
_ACRTIMP short __cdecl _dclass(double);
_ACRTIMP short __cdecl _fdclass(float);
_ACRTIMP int __cdecl _dsign(double);
_ACRTIMP int __cdecl _fdsign(float);

#define KESTRUNE_LONG_DOUBLE_1(name) \
    inline long double __cdecl name##l(long double _X) { return name((double)_X); }
#define KESTRUNE_LONG_DOUBLE_2(name) \
    inline long double __cdecl name##l(long double _X, long double _Y) { return name((double)_X, (double)_Y); }
KESTRUNE_LONG_DOUBLE_1(acos) KESTRUNE_LONG_DOUBLE_1(acosh) KESTRUNE_LONG_DOUBLE_1(asin)
KESTRUNE_LONG_DOUBLE_1(asinh) KESTRUNE_LONG_DOUBLE_1(atan) KESTRUNE_LONG_DOUBLE_1(atanh)
KESTRUNE_LONG_DOUBLE_1(cbrt) KESTRUNE_LONG_DOUBLE_1(ceil) KESTRUNE_LONG_DOUBLE_1(cos)
KESTRUNE_LONG_DOUBLE_1(cosh) KESTRUNE_LONG_DOUBLE_1(erf) KESTRUNE_LONG_DOUBLE_1(erfc)
KESTRUNE_LONG_DOUBLE_1(exp) KESTRUNE_LONG_DOUBLE_1(exp2) KESTRUNE_LONG_DOUBLE_1(expm1)
KESTRUNE_LONG_DOUBLE_1(fabs) KESTRUNE_LONG_DOUBLE_1(floor) KESTRUNE_LONG_DOUBLE_1(lgamma)
KESTRUNE_LONG_DOUBLE_1(log) KESTRUNE_LONG_DOUBLE_1(log10) KESTRUNE_LONG_DOUBLE_1(log1p)
KESTRUNE_LONG_DOUBLE_1(log2) KESTRUNE_LONG_DOUBLE_1(logb) KESTRUNE_LONG_DOUBLE_1(nearbyint)
KESTRUNE_LONG_DOUBLE_1(rint) KESTRUNE_LONG_DOUBLE_1(round) KESTRUNE_LONG_DOUBLE_1(sin)
KESTRUNE_LONG_DOUBLE_1(sinh) KESTRUNE_LONG_DOUBLE_1(sqrt) KESTRUNE_LONG_DOUBLE_1(tan)
KESTRUNE_LONG_DOUBLE_1(tanh) KESTRUNE_LONG_DOUBLE_1(tgamma) KESTRUNE_LONG_DOUBLE_1(trunc)
KESTRUNE_LONG_DOUBLE_2(atan2) KESTRUNE_LONG_DOUBLE_2(copysign) KESTRUNE_LONG_DOUBLE_2(fdim)
KESTRUNE_LONG_DOUBLE_2(fmax) KESTRUNE_LONG_DOUBLE_2(fmin) KESTRUNE_LONG_DOUBLE_2(fmod)
KESTRUNE_LONG_DOUBLE_2(hypot) KESTRUNE_LONG_DOUBLE_2(nextafter) KESTRUNE_LONG_DOUBLE_2(pow)
KESTRUNE_LONG_DOUBLE_2(remainder) KESTRUNE_LONG_DOUBLE_2(nexttoward)
#undef KESTRUNE_LONG_DOUBLE_1
#undef KESTRUNE_LONG_DOUBLE_2

inline long double __cdecl fmal(long double _X, long double _Y, long double _Z)
{
    return fma((double)_X, (double)_Y, (double)_Z);
}
inline long double __cdecl frexpl(long double _X, int* _Y) { return frexp((double)_X, _Y); }
inline long double __cdecl ldexpl(long double _X, int _Y) { return ldexp((double)_X, _Y); }
inline long double __cdecl modfl(long double _X, long double* _Y)
{
    double _Int = 0;
    const double _Frac = modf((double)_X, &_Int);
    *_Y = _Int;
    return _Frac;
}
inline long double __cdecl remquol(long double _X, long double _Y, int* _Z) { return remquo((double)_X, (double)_Y, _Z); }
inline long double __cdecl scalbnl(long double _X, int _Y) { return scalbn((double)_X, _Y); }
inline long double __cdecl scalblnl(long double _X, long _Y) { return scalbln((double)_X, _Y); }
inline long double __cdecl nanl(const char* _X) { return nan(_X); }
inline int __cdecl ilogbl(long double _X) { return ilogb((double)_X); }
inline long __cdecl lrintl(long double _X) { return lrint((double)_X); }
inline long long __cdecl llrintl(long double _X) { return llrint((double)_X); }
inline long __cdecl lroundl(long double _X) { return lround((double)_X); }
inline long long __cdecl llroundl(long double _X) { return llround((double)_X); }
#ifdef __cplusplus
}

extern "C++" {
inline int fpclassify(float _X) noexcept { return _fdclass(_X); }
inline int fpclassify(double _X) noexcept { return _dclass(_X); }
inline int fpclassify(long double _X) noexcept { return _dclass((double)_X); }
inline bool signbit(float _X) noexcept { return _fdsign(_X) != 0; }
inline bool signbit(double _X) noexcept { return _dsign(_X) != 0; }
inline bool signbit(long double _X) noexcept { return _dsign((double)_X) != 0; }
}
#endif
#pragma pack(pop)
