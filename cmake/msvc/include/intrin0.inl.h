// Stands in for intrin0.inl.h: see intrin0.h.
#pragma once
#include <intrin.h>
