// Stands in front of Wine's windef.h, which for Microsoft's compiler defines
// `inline` as a macro, in C++ too. The STL refuses a macro for a keyword
// (xkeycheck.h), so every standard header after <windows.h> failed; in C++
// the keyword needs no macro.
#pragma once
#include_next <windef.h>
#ifdef __cplusplus
#undef inline
#endif
