#pragma once
// An index from names to numbers for the registries of built-in names (functions, variables,
// constants), and a store for copies of such names: thousands of names are entered at every
// start of the program, so a name costs no allocation of its own in either.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The index's slots are one flat array probed in order (open addressing), kept at most three
// quarters full. It does not own the names: the registry that fills it keeps each name's
// characters, ended by a NUL, in place for as long as the index holds it (in an RNameStore, or
// as string literals).

class RNameIndex {
  public:
    static constexpr int kMissing = -1;

    // The number entered for the name, or kMissing.
    int find(std::string_view name) const;
    // Enters the name (NUL-terminated where it lies) with its number; a name already present
    // keeps its number unless replace is set.
    void insert(std::string_view name, int number, bool replace);
    // Makes room for count names in all without growing again.
    void reserve(size_t count);
    void clear();

  private:
    struct Slot {
        const char* name = nullptr; // null: the slot is free
        uint32_t hash = 0;          // kept, so growing never hashes a name again
        int32_t number = kMissing;
    };

    // The slot holding the name, or the free slot where it belongs.
    size_t slot_for(std::string_view name, uint32_t hash) const;
    void grow_to(size_t slot_count);

    std::vector<Slot> m_slots; // a power of two in size, or empty
    size_t m_used = 0;
};

// Copies of names packed into large blocks: a copy never moves once made, and the store frees
// its blocks all at once.
class RNameStore {
  public:
    // A copy of the name, kept with a terminating NUL for as long as the store lives.
    const char* keep(std::string_view name);

  private:
    static constexpr size_t kBlockSize = 16384;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    size_t m_free = 0;
};
