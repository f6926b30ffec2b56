// Counts the allocations made through operator new anywhere in the test
// program, for tests that show a piece of code makes none of its own. Dear
// ImGui allocates through malloc, so its own allocations are not counted.
#pragma once

#include <cstdint>

namespace testing_support {

std::uint64_t allocationsMade();

}  // namespace testing_support
