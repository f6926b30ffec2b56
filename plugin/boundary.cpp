// The log line of a failure caught at the edge to the host (plugin/boundary.h).
#include "plugin/boundary.h"

#include "plugin/log.h"

void reportInternalError(const char* what, bool* failing) noexcept
{
    if (failing) {
        if (*failing)
            return;
        *failing = true;
    }
    // Out of memory the line itself may not be made: then nothing is said,
    // and the host still goes on.
    try {
        // A library's message may quote a path from a file.
        logLine("Kestrune: internal error: {}", loggedText(what ? what : "an exception of unknown type"));
    } catch (...) {
    }
}
