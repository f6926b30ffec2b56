// Stands in for _DllMainCRTStartup, the entry point of a DLL in Microsoft's
// runtime (msvcrt.lib): the system calls it when the DLL is loaded and
// unloaded. It sets up the stack cookie, constructs the module's static
// objects, and on unloading destroys them (the module's atexit list) and
// frees the names type_info::name() made. No module here has a DllMain of its
// own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vcruntime_typeinfo.h>

#include "startup.h"

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        __security_init_cookie();
        if (kestrune_use_module_atexit_list() != 0)
            return FALSE;
        return kestrune_run_initializers() ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH) {
        kestrune_run_module_atexit_list();
        __std_type_info_destroy_list(&__type_info_root_node);
    }
    return TRUE;
}
