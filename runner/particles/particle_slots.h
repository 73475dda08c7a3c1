#pragma once
// The id lists of particles (types, systems and the elements of a system): an id is an index,
// and a destroyed entry is only marked, so that the next creation reuses the lowest one.
#include <cstddef>
#include <vector>

// The lowest entry whose exists flag is false is made new, else one is appended; its index.
template <typename T> int create_slot(std::vector<T>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].exists) {
            list[i] = T();
            return int(i);
        }
    list.emplace_back();
    return int(list.size() - 1);
}
// The entry when index names an existing one, else null.
template <typename T> T* existing_slot(std::vector<T>& list, int index) {
    if (index < 0 || std::size_t(index) >= list.size() || !list[std::size_t(index)].exists)
        return nullptr;
    return &list[std::size_t(index)];
}
