// The built-in catalogue of freeplay arenas.
#pragma once

#include "maps/map_choice.h"

// The catalogue's rows, in their fixed order. A stored freeplay index is a
// position in this list, so rows are never reordered, renamed or removed.
MapList makeFreeplayMaps();
