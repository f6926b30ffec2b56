// Stands in for the Universal CRT's corecrt_terminate.h: terminate() and its
// handlers, which eh.h here declares as the runtime exports them.
#pragma once
#include <eh.h>
