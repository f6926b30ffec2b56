// What the module's start-up files share: the bounds of the initializer
// lists the compiler fills, the module's own list of functions to run when
// it goes, and the C runtime calls that walk them. In Microsoft's runtime
// these live in the static part every module links (msvcrt.lib); this layer
// is that part here.
#pragma once

#include <corecrt_startup.h>

extern "C" {
// The C and C++ initializers of this module, between the markers in
// sections .CRT$XIA/.CRT$XIZ and .CRT$XCA/.CRT$XCZ (startup_sections.cpp);
// the linker sorts the sections by name, so the compiler's .CRT$XCU entries
// fall between.
extern _PIFV __xi_a[], __xi_z[];
extern _PVFV __xc_a[], __xc_z[];

_ACRTIMP void __cdecl _initterm(_PVFV* first, _PVFV* last);
_ACRTIMP int __cdecl _initterm_e(_PIFV* first, _PIFV* last);

// Runs the module's initializers; false when a C initializer failed.
bool __cdecl kestrune_run_initializers();
// A DLL keeps the functions atexit() is given in a list of its own, run when
// it is unloaded; an executable hands them to the C runtime's process-wide
// list, run by exit().
int __cdecl kestrune_use_module_atexit_list();
void __cdecl kestrune_run_module_atexit_list();

void __cdecl __security_init_cookie();
}
