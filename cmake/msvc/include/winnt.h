// Stands in front of Wine's winnt.h. For compilers other than Microsoft's,
// Wine defines InterlockedCompareExchange128 as an inline function named
// _InterlockedCompareExchange128, which clang in cl mode already has as a
// builtin and refuses to see defined. Wine's function is moved aside by name;
// the builtin answers every call.
#pragma once
#define _InterlockedCompareExchange128 __wine_InterlockedCompareExchange128
#include_next <winnt.h>
#undef _InterlockedCompareExchange128
