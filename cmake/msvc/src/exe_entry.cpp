// Stands in for mainCRTStartup, the entry point of a console program in
// Microsoft's runtime (msvcrt.lib): it sets up the stack cookie, the C
// runtime's view of the program (console, arguments, environment), constructs
// the static objects, calls main and ends the process through exit(), which
// runs the atexit list and flushes the streams.
#include <stdlib.h>

#include "startup.h"

extern "C" {
_ACRTIMP int* __cdecl __p___argc(void);
_ACRTIMP char*** __cdecl __p___argv(void);

int __cdecl main(int argc, char** argv, char** envp);

int __cdecl mainCRTStartup()
{
    __security_init_cookie();
    _set_app_type(_crt_console_app);
    _configure_narrow_argv(_crt_argv_unexpanded_arguments);
    _initialize_narrow_environment();
    if (!kestrune_run_initializers())
        exit(255);
    exit(main(*__p___argc(), *__p___argv(), _get_initial_narrow_environment()));
}
}
