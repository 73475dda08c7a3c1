#pragma once
// The map: key-value pairs kept in key order, in a B+ tree tuned for searches of real keys.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstdint>
#include <memory>
#include <vector>

// Keys in ascending order, equal keys in the order they were added. Stored as a B+ tree so that
// adding and deleting stay logarithmic; entries are found by descending with the same
// "key < probe" and "key <= probe" tests a binary search over the sorted keys would make.
//
// The entries themselves live in a pool and never move while the tree changes shape; the nodes
// hold only each key's real part and its entry's slot. Reals, the common keys, thus compare
// straight from a node's array without touching the entries, and an insertion or a split moves
// plain numbers instead of values.
class CDS_Map {
  public:
    struct Entry {
        RValue key;
        RValue value;
    };
    struct Node; // a node of the tree (below)

    CDS_Map();
    ~CDS_Map();
    CDS_Map(const CDS_Map& other);
    CDS_Map& operator=(const CDS_Map& other);
    CDS_Map(CDS_Map&&) noexcept;
    CDS_Map& operator=(CDS_Map&&) noexcept;

    int32_t size() const { return m_count; }
    void clear();
    void add(const RValue& key, const RValue& value); // after the last key <= key
    void replace(const RValue& key, const RValue& value);
    void remove(const RValue& key);
    bool exists(const RValue& key) const { return find(key) != nullptr; }
    // The first entry whose key equals key, or null. Entry pointers stay valid until the map
    // next changes.
    const Entry* find(const RValue& key) const;
    const Entry* find_previous(const RValue& key) const; // greatest key < key
    const Entry* find_next(const RValue& key) const;     // smallest key > key
    const Entry* first() const;
    const Entry* last() const;
    void write(CStream& s) const;
    bool read(CStream& s);
    // Calls f(entry) for every entry in key order.
    template <class F> void for_each(F f) const;

  private:
    struct Position;
    int compare_key(const Node* node, int32_t i, const RValue& probe) const;
    template <class Below> Position search(const RValue& probe, Below below) const;
    template <class Below> Position search_reals(Below below) const;
    Position lower(const RValue& key) const; // first key >= key
    Position upper(const RValue& key) const; // just past the last key <= key
    const Entry* entry_at(const Node* node, int32_t i) const;
    const Entry* entry_at(const Position& at) const;
    int32_t new_slot(const RValue& key, const RValue& value);
    void insert_at(Position at, int32_t slot);
    void erase_at(const Position& at);
    Node* split(Node* node);
    void insert_child(Node* parent, int32_t at, std::unique_ptr<Node> child);
    void append(const RValue& key, const RValue& value);
    Node* leftmost_leaf() const;
    Node* rightmost_leaf() const;

    const Entry& pooled(int32_t slot) const { return m_entries[size_t(slot)]; }
    Entry& pooled(int32_t slot) { return m_entries[size_t(slot)]; }

    std::unique_ptr<Node> m_root;
    std::vector<Entry> m_entries; // the pool, indexed by slot
    std::vector<int32_t> m_free;  // slots of m_entries that hold no entry
    int32_t m_count = 0;
    // Real searches often go through the keys in order (a loop over 0 .. n - 1); the leaf the
    // last one ended in answers the next without a descent when the answer lies inside it. That
    // gives the descent's answer only while the keys are in order, which two keys within the
    // precision added out of order, or a string read unsorted, can break: m_ordered says
    // whether the real parts never decrease along the leaves (NaN, and so strings, last).
    mutable Node* m_finger = nullptr;
    bool m_ordered = true;
};

// --- the map's tree, defined here so that for_each can walk it inline ---

struct CDS_Map::Node {
    // Keys per node: a full node splits in two halves before it takes another.
    static constexpr int32_t kMax = 64;

    // A leaf holds keys of entries and links to its neighbours; an inner node holds children
    // and a copy of each child's first key. Key i is reals[i] (the key's value, NaN for a
    // string) with refs[i]: the entry's slot for a real, ~slot (negative) for a string.
    int32_t count = 0;
    bool leaf = true;
    Node* parent = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
    double reals[kMax];
    int32_t refs[kMax];
    std::vector<std::unique_ptr<Node>> children; // inner nodes: count children

    static int32_t slot(int32_t ref) { return ref < 0 ? ~ref : ref; }
};

template <class F> void CDS_Map::for_each(F f) const {
    for (const Node* leaf = leftmost_leaf(); leaf; leaf = leaf->next)
        for (int32_t i = 0; i < leaf->count; ++i)
            f(pooled(Node::slot(leaf->refs[i])));
}
