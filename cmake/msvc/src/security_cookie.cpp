// Stands in for the buffer-overrun checks (/GS) of Microsoft's runtime
// (msvcrt.lib): the module's stack cookie, set to a value of chance at start,
// and the check that functions with local buffers make before they return.
// A cookie that no longer matches ends the process at once, as there.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <intrin.h>

extern "C" {

// The value before start-up, Microsoft's: a module whose cookie still has it
// was never started.
unsigned __int64 __security_cookie = 0x00002B992DDFA232ull;

// Without a cookie check of its own: it would compare against the new value.
__declspec(safebuffers) void __cdecl __security_init_cookie()
{
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    FILETIME time = {};
    GetSystemTimeAsFileTime(&time);
    unsigned __int64 cookie = counter.QuadPart;
    cookie ^= (static_cast<unsigned __int64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    cookie ^= static_cast<unsigned __int64>(GetCurrentThreadId()) << 32 | GetCurrentProcessId();
    cookie ^= reinterpret_cast<unsigned __int64>(&cookie);
    cookie &= 0x0000FFFFFFFFFFFFull;  // the top bytes zero, as Microsoft's
    if (cookie == 0x00002B992DDFA232ull)
        cookie += 1;
    __security_cookie = cookie;
}

__declspec(noreturn) void __cdecl __report_gsfailure(unsigned __int64)
{
    __fastfail(2);  // FAST_FAIL_STACK_COOKIE_CHECK_FAILURE
}

void __cdecl __security_check_cookie(unsigned __int64 cookie)
{
    if (cookie != __security_cookie)
        __report_gsfailure(cookie);
}

}  // extern "C"
