// The edge between the host and the plugin. The host is the game: whatever
// the plugin throws into one of its calls ends the game's process, so every
// function the host calls runs its body through atBoundary, which catches
// it, says what it was in the host's console log, and returns normally.
#pragma once

#include <exception>

// A test build plants faults here (a throw, at the named place); a release
// module is linked with a version that does nothing (plugin/no_faults.cpp).
void plantedFault(const char* where);

// Writes "Kestrune: internal error: WHAT" to the host's console log; `what`
// null for something thrown that is not a std::exception. With `failing`,
// a run of failures says it once: the line is written only when *failing was
// false, and *failing is set. Throws nothing, out of memory included.
void reportInternalError(const char* what, bool* failing) noexcept;

// Runs `body`, the work of a call from the host named `where`, and catches
// whatever it throws. The body leaves the plugin as it was before the call
// when it fails, where it can: it works on copies and takes them in last.
// With `failing`, a call that fails again and again (the settings page,
// drawn every frame) logs once until a call succeeds.
template <typename Body>
void atBoundary(const char* where, Body&& body, bool* failing = nullptr) noexcept
{
    try {
        plantedFault(where);
        body();
        if (failing)
            *failing = false;
    } catch (const std::exception& e) {
        reportInternalError(e.what(), failing);
    } catch (...) {
        reportInternalError(nullptr, failing);
    }
}
