#pragma once

// The median of a benchmark's timed rounds: the middle value, the upper one
// of the two middles for an even count, 0 for none.

#include <algorithm>
#include <vector>

namespace kv::bench {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace kv::bench
