#include "runner/script/name_index.h"

#include <cstring>

namespace {

template <typename Word> Word load(const char* p) {
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Eight characters at a time through a multiply-and-shift mix: built-in names are short, and
// the index needs spread, not strength.
uint32_t name_hash(std::string_view name) {
    constexpr uint64_t kMix = 0xBF58476D1CE4E5B9ull;
    const char* p = name.data();
    const size_t size = name.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    auto mix = [&h](uint64_t word) {
        h = (h ^ word) * kMix;
        h ^= h >> 29;
    };
    size_t i = 0;
    for (; i + 8 <= size; i += 8)
        mix(load<uint64_t>(p + i));
    // The last few characters: the final eight, overlapping those already mixed, or for a
    // name shorter than that, its first and last four or its single characters.
    if (i < size) {
        if (size >= 8)
            mix(load<uint64_t>(p + size - 8));
        else if (size >= 4)
            mix(load<uint32_t>(p) | uint64_t(load<uint32_t>(p + size - 4)) << 32);
        else
            for (; i < size; ++i)
                mix(static_cast<unsigned char>(p[i]));
    }
    h *= 0x94D049BB133111EBull;
    return static_cast<uint32_t>(h ^ (h >> 31));
}

constexpr size_t kFirstSlotCount = 64;

// Whether the stored NUL-terminated name is exactly the name; never reads past the stored
// name's end, whatever characters the name holds.
bool same_name(const char* stored, std::string_view name) {
    for (char c : name) {
        if (*stored == '\0' || *stored != c) return false;
        ++stored;
    }
    return *stored == '\0';
}

// Linear probing stays short while at most three slots in four are taken.
bool fits(size_t names, size_t slots) {
    return names * 4 <= slots * 3;
}

} // namespace

size_t RNameIndex::slot_for(std::string_view name, uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (!s.name) return i;
        if (s.hash == hash && same_name(s.name, name)) return i;
    }
}

int RNameIndex::find(std::string_view name) const {
    if (m_slots.empty()) return kMissing;
    const Slot& s = m_slots[slot_for(name, name_hash(name))];
    return s.name ? s.number : kMissing;
}

void RNameIndex::insert(std::string_view name, int number, bool replace) {
    if (!fits(m_used + 1, m_slots.size()))
        grow_to(m_slots.empty() ? kFirstSlotCount : m_slots.size() * 2);
    const uint32_t hash = name_hash(name);
    Slot& s = m_slots[slot_for(name, hash)];
    if (s.name && !replace) return;
    if (!s.name) ++m_used;
    s = Slot{name.data(), hash, number};
}

void RNameIndex::reserve(size_t count) {
    size_t slots = m_slots.empty() ? kFirstSlotCount : m_slots.size();
    while (!fits(count, slots))
        slots *= 2;
    if (slots > m_slots.size()) grow_to(slots);
}

void RNameIndex::clear() {
    m_slots.clear();
    m_used = 0;
}

void RNameIndex::grow_to(size_t slot_count) {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slot_count, Slot{});
    const size_t mask = slot_count - 1;
    for (const Slot& s : old) {
        if (!s.name) continue;
        size_t i = s.hash & mask;
        while (m_slots[i].name)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

const char* RNameStore::keep(std::string_view name) {
    const size_t size = name.size() + 1;
    if (m_free < size) {
        const size_t block = size > kBlockSize ? size : kBlockSize;
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
        m_next = m_blocks.back().get();
        m_free = block;
    }
    char* copy = m_next;
    std::memcpy(copy, name.data(), name.size());
    copy[name.size()] = '\0';
    m_next += size;
    m_free -= size;
    return copy;
}
