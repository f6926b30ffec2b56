// Stands in for the Universal CRT's eh.h. Wine's own declares terminate() and
// its neighbours with C++ linkage, so a call names ?terminate@@YAXXZ, which
// ucrtbase.dll does not export; the runtime's declarations are extern "C".
#pragma once
#define __WINE_EH_H
#define _INC_EH

#include <corecrt.h>

#pragma pack(push, 8)
extern "C" {

struct _EXCEPTION_POINTERS;
typedef void(__cdecl* terminate_handler)(void);
typedef void(__cdecl* terminate_function)(void);
typedef void(__cdecl* unexpected_handler)(void);
typedef void(__cdecl* unexpected_function)(void);
typedef void(__cdecl* _se_translator_function)(unsigned int, struct _EXCEPTION_POINTERS*);

_ACRTIMP terminate_handler __cdecl set_terminate(terminate_handler) noexcept;
_ACRTIMP terminate_handler __cdecl _get_terminate(void);
_ACRTIMP unexpected_handler __cdecl set_unexpected(unexpected_handler) noexcept;
_ACRTIMP _se_translator_function __cdecl _set_se_translator(_se_translator_function);
_ACRTIMP __declspec(noreturn) void __cdecl terminate(void) noexcept;
_ACRTIMP unexpected_handler __cdecl _get_unexpected(void);
_ACRTIMP __declspec(noreturn) void __cdecl unexpected(void);
_ACRTIMP int __cdecl __uncaught_exceptions(void);
}
#pragma pack(pop)
