#pragma once
// The id table of one kind of data structure: scripts name a structure by its index here.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A new structure takes the lowest empty slot, else a new slot at the end; its id is the slot
// index. Slots are never removed, only emptied. The table may be declared where T is only
// forward-declared; the members that create or destroy structures need T complete.
template <class T> class StructureTable {
  public:
    int32_t add(std::unique_ptr<T> structure) {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (!m_slots[i]) {
                m_slots[i] = std::move(structure);
                return int32_t(i);
            }
        m_slots.push_back(std::move(structure));
        return int32_t(m_slots.size() - 1);
    }
    T* get(int32_t id) const {
        return id >= 0 && size_t(id) < m_slots.size() ? m_slots[size_t(id)].get() : nullptr;
    }
    void destroy(int32_t id) { m_slots[size_t(id)].reset(); }
    void clear() { m_slots.clear(); }

  private:
    std::vector<std::unique_ptr<T>> m_slots;
};
