// Stands in for concurrencysal.h, the lock annotations beside sal.h; all are
// defined there, to nothing.
#pragma once
#include <sal.h>
