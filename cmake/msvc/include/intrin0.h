// Stands in for intrin0.h, the small set of compiler intrinsics the STL
// headers use (interlocked operations, bit scans, 128-bit multiplies). Clang
// declares all of them in its own intrin.h.
#pragma once
#include <intrin.h>
