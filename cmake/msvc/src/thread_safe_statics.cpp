// Stands in for the thread-safe initialization of function-local statics
// from Microsoft's runtime (msvcrt.lib). The compiler guards each such static
// with an int and calls these functions; the protocol is the runtime's: a
// guard is 0 before, -1 while one thread constructs the object, and then the
// value of a global epoch, which each thread copies into its own
// _Init_thread_epoch so that later passes need no lock. One lock and one
// condition variable per module, as there.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <limits.h>

namespace {
constexpr int uninitialized = 0;
constexpr int being_initialized = -1;
SRWLOCK guard_lock = SRWLOCK_INIT;
CONDITION_VARIABLE guard_done = CONDITION_VARIABLE_INIT;
}  // namespace

extern "C" {

int _Init_global_epoch = INT_MIN;
thread_local int _Init_thread_epoch = INT_MIN;

void __cdecl _Init_thread_header(int* const guard) noexcept
{
    AcquireSRWLockExclusive(&guard_lock);
    if (*guard == uninitialized) {
        *guard = being_initialized;
    } else {
        while (*guard == being_initialized) {
            SleepConditionVariableSRW(&guard_done, &guard_lock, INFINITE, 0);
            if (*guard == uninitialized) {  // the other thread's constructor threw: this one tries
                *guard = being_initialized;
                ReleaseSRWLockExclusive(&guard_lock);
                return;
            }
        }
        _Init_thread_epoch = _Init_global_epoch;
    }
    ReleaseSRWLockExclusive(&guard_lock);
}

void __cdecl _Init_thread_abort(int* const guard) noexcept
{
    AcquireSRWLockExclusive(&guard_lock);
    *guard = uninitialized;
    ReleaseSRWLockExclusive(&guard_lock);
    WakeAllConditionVariable(&guard_done);
}

void __cdecl _Init_thread_footer(int* const guard) noexcept
{
    AcquireSRWLockExclusive(&guard_lock);
    ++_Init_global_epoch;
    *guard = _Init_global_epoch;
    _Init_thread_epoch = _Init_global_epoch;
    ReleaseSRWLockExclusive(&guard_lock);
    WakeAllConditionVariable(&guard_done);
}

}  // extern "C"
