// The release module's seam for planted faults (plugin/boundary.h): none.
// Test builds link tests/fixtures/planted_faults.cpp in its place.
#include "plugin/boundary.h"

void plantedFault(const char*) {}
