// Stands in for the markers of the initializer sections and for atexit(),
// from the static part of Microsoft's C runtime (msvcrt.lib). The compiler
// puts a pointer to each file's dynamic initializer into .CRT$XCU and
// registers each static object's destructor with atexit(); the runtime's
// start-up code calls the first list and keeps the second for the module.
#include "startup.h"

extern "C" {

#pragma section(".CRT$XIA", long, read)
#pragma section(".CRT$XIZ", long, read)
#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)

__declspec(allocate(".CRT$XIA")) _PIFV __xi_a[] = {nullptr};
__declspec(allocate(".CRT$XIZ")) _PIFV __xi_z[] = {nullptr};
__declspec(allocate(".CRT$XCA")) _PVFV __xc_a[] = {nullptr};
__declspec(allocate(".CRT$XCZ")) _PVFV __xc_z[] = {nullptr};

// The compiler refers to it in every file that uses floating point; the
// runtime defines it, and nothing reads its value.
int _fltused = 0x9875;

bool __cdecl kestrune_run_initializers()
{
    if (_initterm_e(__xi_a, __xi_z) != 0)
        return false;
    _initterm(__xc_a, __xc_z);
    return true;
}

// The module's own list: state of the runtime itself, one per module, as in
// Microsoft's. In an executable it stays unused.
static _onexit_table_t module_atexit_list;
static bool module_atexit_list_in_use = false;

int __cdecl kestrune_use_module_atexit_list()
{
    module_atexit_list_in_use = true;
    return _initialize_onexit_table(&module_atexit_list);
}

void __cdecl kestrune_run_module_atexit_list() { _execute_onexit_table(&module_atexit_list); }

int __cdecl atexit(_PVFV function)
{
    if (!module_atexit_list_in_use)
        return _crt_atexit(function);
    return _register_onexit_function(&module_atexit_list, reinterpret_cast<_onexit_t>(function));
}

}  // extern "C"
