// Stands in for vcruntime_new_debug.h: the debug heap's forms of operator new
// are not used here; the ordinary forms are enough.
#pragma once
#include <vcruntime_new.h>
