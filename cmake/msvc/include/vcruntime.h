// Stands in for vcruntime.h, the Visual C++ runtime's base header, which the
// Microsoft STL includes first and which Wine's C runtime headers do not have.
// It defines the runtime's common macros and types on top of Wine's corecrt.h
// (sizes, va_list, the import markers), so the STL sees the environment it
// expects from a Visual Studio installation.
#pragma once
#define _VCRUNTIME_H

#include <corecrt.h>
#include <sal.h>
#include <vadefs.h>

#pragma pack(push, 8)

#ifndef _VCRTIMP
#define _VCRTIMP __declspec(dllimport)
#endif
#ifndef _CRTIMP
#define _CRTIMP __declspec(dllimport)
#endif

#define __CRTDECL __cdecl
#define __CLR_OR_THIS_CALL
#define __CLRCALL_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_CDECL __cdecl
#define __CLRCALL_PURE_OR_STDCALL __stdcall
#ifndef _CRTIMP2
#define _CRTIMP2 __declspec(dllimport)
#endif
#ifndef _MRTIMP2
#define _MRTIMP2 __declspec(dllimport)
#endif
#ifndef _CRTDATA2
#define _CRTDATA2 __declspec(dllimport)
#endif
// The STL's two satellite DLLs beside msvcp140.dll (memory resources; the
// special maths functions).
#define _CRT_SATELLITE_1 __declspec(dllimport)
#define _CRT_SATELLITE_2 __declspec(dllimport)
#define _CRT_SATELLITE_CODECVT_IDS __declspec(dllimport)
#define _CRT_SATELLITE_CODECVT_IDS_NOIMPORT
#define _PGLOBAL
// Clang has no [[msvc::constexpr]].
#define _MSVC_CONSTEXPR
#define _VCRT_NOALIAS __declspec(noalias)
#define _VCRT_RESTRICT __declspec(restrict)
#define _VCRT_ALLOCATOR __declspec(allocator)
#define _CRTALLOCATOR __declspec(allocator)
#define _CRTRESTRICT __declspec(restrict)
#define _CRTNOALIAS __declspec(noalias)
#define _VCRT_NOEXCEPT noexcept
#define _CRT_PACKING 8
#define _CRT_GUARDOVERFLOW
#define _CRT_HYBRIDPATCHABLE
#define _CRT_UNUSED(x) (void)x

#ifndef _CRT_BEGIN_C_HEADER
#define _CRT_BEGIN_C_HEADER                                                                                    \
    __pragma(pack(push, _CRT_PACKING)) extern "C" {
#define _CRT_END_C_HEADER                                                                                      \
    } __pragma(pack(pop))
#endif

#define _CRT_STRINGIZE_(x) #x
#define _CRT_STRINGIZE(x) _CRT_STRINGIZE_(x)
#define _CRT_WIDE_(s) L##s
#define _CRT_WIDE(s) _CRT_WIDE_(s)
#define _CRT_CONCATENATE_(a, b) a##b
#define _CRT_CONCATENATE(a, b) _CRT_CONCATENATE_(a, b)
#define _CRT_APPEND(a, b) _CRT_CONCATENATE(a, b)

#ifndef _CRT_DEPRECATE_TEXT
#define _CRT_DEPRECATE_TEXT(_Text) __declspec(deprecated(_Text))
#endif
#ifndef _CRT_INSECURE_DEPRECATE
#define _CRT_INSECURE_DEPRECATE(_Replacement)
#endif
#ifndef _CRT_INSECURE_DEPRECATE_MEMORY
#define _CRT_INSECURE_DEPRECATE_MEMORY(_Replacement)
#endif

#ifndef _HAS_EXCEPTIONS
#define _HAS_EXCEPTIONS 1
#endif
#ifndef _HAS_NODISCARD
#define _HAS_NODISCARD 1
#endif
#ifndef _NODISCARD
#define _NODISCARD [[nodiscard]]
#endif
// The language level, from the compiler's /std: setting, as the STL reads it.
#ifndef _HAS_CXX17
#define _HAS_CXX17 (_MSVC_LANG > 201402L)
#endif
#ifndef _HAS_CXX20
#define _HAS_CXX20 (_MSVC_LANG > 201703L)
#endif
#ifndef _HAS_CXX23
#define _HAS_CXX23 (_MSVC_LANG > 202002L)
#endif
#ifndef _HAS_CXX26
#define _HAS_CXX26 0
#endif
#define _CRT_HAS_CXX17 1
#define _CRT_HAS_C11 1

#define _CRT_SECURE_CPP_NOTHROW throw()

#ifndef __crt_countof
#define __crt_countof(_Array) (sizeof(_Array) / sizeof(_Array[0]))
#endif
#ifndef _countof
#define _countof __crt_countof
#endif

#ifdef __cplusplus
extern "C++" {
template <typename _CountofType, size_t _SizeOfArray>
char (*__countof_helper(_CountofType (&_Array)[_SizeOfArray]))[_SizeOfArray];
}
#endif

typedef bool __vcrt_bool;

// The conversion state of the multibyte functions, as Microsoft's runtime and
// msvcp140.dll's exports have it (Wine's own mbstate_t is an int: wchar.h).
#ifndef _MBSTATET_DEFINED
#define _MBSTATET_DEFINED
typedef struct _Mbstatet {
    unsigned long _Wchar;
    unsigned short _Byte, _State;
} _Mbstatet;
#endif

extern "C" {
extern unsigned __int64 __security_cookie;
void __cdecl __security_init_cookie(void);
void __cdecl __security_check_cookie(unsigned __int64 _StackCookie);
__declspec(noreturn) void __cdecl __report_gsfailure(unsigned __int64 _StackCookie);
}

#pragma pack(pop)
