#pragma once

// A set of names kept as a hash of each, for a walk that must later tell
// the names it met from the others in folders of some hundred thousand
// files, where a list of the names would be a run's largest piece of
// memory. A name that shares its hash with one added reads as in the set:
// a caller that removes what is not in it keeps, at worst, a file too many.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace kv::platform {

class NameSet
{
public:
    void add(const char *name) { m_hashes.push_back(hashOf(name)); }
    // Called once every name is added, before the first contains().
    void seal() { std::sort(m_hashes.begin(), m_hashes.end()); }
    bool contains(const char *name) const { return std::binary_search(m_hashes.begin(), m_hashes.end(), hashOf(name)); }

private:
    static std::size_t hashOf(const char *name) { return std::hash<std::string_view>{}(std::string_view(name)); }
    std::vector<std::size_t> m_hashes;
};

} // namespace kv::platform
