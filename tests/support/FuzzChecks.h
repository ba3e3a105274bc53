#pragma once
// What a fuzz target asserts of the code it drives: a broken rule aborts, so libFuzzer
// keeps the input as a crash and CTest's corpus replay fails.

#include <cstdlib>

namespace Fuzz {

inline void Check(bool holds)
{
    if (!holds)
        abort();
}

inline bool Within(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace Fuzz
