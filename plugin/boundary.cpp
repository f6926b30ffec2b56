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
        logLine("Kestrune: internal error: {}", what ? what : "an exception of unknown type");
    } catch (...) {
    }
}
