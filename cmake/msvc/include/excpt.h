// Stands in front of Wine's excpt.h, which names the compiler's own
// GetExceptionCode and friends (for __try/__except, as GoogleTest uses them)
// only when asked; the Windows SDK's always does.
#pragma once
#ifndef USE_COMPILER_EXCEPTIONS
#define USE_COMPILER_EXCEPTIONS
#endif
#include_next <excpt.h>
