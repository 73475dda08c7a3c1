#pragma once
// The six data structures that scripts keep their own values in: stacks, queues, lists, maps,
// priority queues and grids. Every element is a value of the language. Each class writes and
// reads its own stream layout; the ds_* functions turn those streams into hex strings.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// --- comparing values ---
//
// Strings compare by their bytes; a real is smaller than any string; two reals are equal when
// they lie within the precision of each other (with precision 0, within a relative 1e-12). NaN
// is equal to NaN and greater than every other real, so that every search and sort below sees
// one consistent order.
constexpr double kDefaultPrecision = 0.00000001;
extern double g_ds_precision; // set through ds_set_precision
inline double ds_precision() {
    return g_ds_precision;
}
void ds_set_precision(double precision);
// Two reals when the fast test below cannot decide: NaN and the precision 0.
int ds_compare_reals_slow(double x, double y);
// Strings and mixed kinds (and reals, through the function above).
int ds_compare_slow(const RValue& a, const RValue& b);
// -1, 0 or 1. Two ordinary reals with a nonzero precision are the common case of every search
// and take the inline path.
inline int ds_compare_reals(double x, double y) {
    if (g_ds_precision > 0) {
        const double d = x - y;
        if (d > g_ds_precision) return 1;
        if (d < -g_ds_precision) return -1;
        if (d == d) return 0; // NaN falls through to the full rules
    }
    return ds_compare_reals_slow(x, y);
}
inline int ds_compare(const RValue& a, const RValue& b) {
    if (a.is_real() && b.is_real()) return ds_compare_reals(a.real(), b.real());
    return ds_compare_slow(a, b);
}
inline bool ds_equal(const RValue& a, const RValue& b) {
    return ds_compare(a, b) == 0;
}
// The exact order beneath ds_compare (no tolerance): reals by value with NaN last, then strings.
// Indexes use it; where the tolerance could make a result differ from the exact order, the
// structures check for that and take the slow, literal path.
bool ds_exact_less(const RValue& a, const RValue& b);

// First word of each kind's encoding.
constexpr int32_t kStackCode = 101;
constexpr int32_t kQueueCode = 201;
constexpr int32_t kListCode = 301;
constexpr int32_t kMapCode = 401;
constexpr int32_t kPriorityCode = 501;
constexpr int32_t kGridCode = 601;

// Arrays grow this many elements at a time. Only the queue's capacity can be seen (its
// encoding writes the whole array), but it is the rule for all of them.
constexpr int32_t kGrowStep = 16;
// The largest grid: 2^24 cells of about 48 bytes each. Bigger sizes are refused instead of
// exhausting memory.
constexpr int64_t kMaxGridCells = int64_t(1) << 24;

// Reading an encoding: read() throws StreamError when the stream ends early or holds a count
// that cannot be right, and returns false when the first word is not the kind's code. Callers
// read into a fresh structure and keep it only on success, so a bad string changes nothing.

class CDS_Stack {
  public:
    int32_t size() const { return int32_t(m_items.size()); }
    void clear() { m_items.clear(); }
    void push(const RValue& v) { m_items.push_back(v); }
    RValue pop();
    RValue top() const { return m_items.empty() ? RValue() : m_items.back(); }
    void write(CStream& s) const;
    bool read(CStream& s);

  private:
    std::vector<RValue> m_items; // the top is the last
};

class CDS_Queue {
  public:
    int32_t size() const { return m_tail - m_head; }
    void clear();
    void enqueue(const RValue& v);
    RValue dequeue();
    RValue head() const { return size() ? m_items[m_head] : RValue(); }
    RValue tail() const { return size() ? m_items[m_tail - 1] : RValue(); }
    void write(CStream& s) const;
    bool read(CStream& s);

  private:
    // The live elements are m_items[head .. tail - 1]; the array's size is its capacity and the
    // slots outside the live range keep whatever they last held (the encoding shows them).
    std::vector<RValue> m_items;
    int32_t m_head = 0;
    int32_t m_tail = 0;
};

class CDS_List {
  public:
    int32_t size() const { return int32_t(m_items.size()); }
    void clear() { m_items.clear(); }
    void add(const RValue& v) { m_items.push_back(v); }
    void insert(int32_t pos, const RValue& v);   // ignored unless 0 <= pos <= size
    void replace(int32_t pos, const RValue& v);  // ignored unless 0 <= pos < size
    void remove(int32_t pos);                    // ignored unless 0 <= pos < size
    int32_t find_index(const RValue& v) const;   // first equal, -1 if none
    const RValue& find_value(int32_t pos) const; // the real 0 out of range
    void sort(bool ascending);
    void shuffle();
    void write(CStream& s) const;
    bool read(CStream& s);
    const std::vector<RValue>& items() const { return m_items; }

  private:
    std::vector<RValue> m_items;
};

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

// Entries in storage order (adding appends; removing moves the last entry into the hole), plus
// an index ordered by priority that answers the min and max searches quickly.
class CDS_Priority {
  public:
    CDS_Priority() = default;
    CDS_Priority(const CDS_Priority& other) { *this = other; }
    CDS_Priority& operator=(const CDS_Priority& other);
    CDS_Priority(CDS_Priority&& other) noexcept { *this = std::move(other); }
    CDS_Priority& operator=(CDS_Priority&& other) noexcept;

    int32_t size() const { return int32_t(m_values.size()); }
    void clear();
    void add(const RValue& value, const RValue& priority);
    void change_priority(const RValue& value, const RValue& priority);
    RValue find_priority(const RValue& value) const;
    void delete_value(const RValue& value);
    // Index of the entry with the smallest (greatest) priority, -1 when empty.
    int32_t find_min() const;
    int32_t find_max() const;
    const RValue& value(int32_t i) const { return m_values[size_t(i)]; }
    void remove(int32_t i);
    void write(CStream& s) const;
    bool read(CStream& s);

  private:
    int32_t find_value(const RValue& value) const;
    int32_t walk(int sign) const;
    void rebuild_index();

    // Orders entry indexes by exact priority, then by index; a probe may stand in for an entry.
    struct Probe {
        const RValue* priority;
        int32_t index;
    };
    struct ByPriority {
        using is_transparent = void;
        const CDS_Priority* owner;
        Probe probe(int32_t i) const { return {&owner->m_priorities[size_t(i)], i}; }
        Probe probe(const Probe& p) const { return p; }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            const Probe pa = probe(a), pb = probe(b);
            if (ds_exact_less(*pa.priority, *pb.priority)) return true;
            if (ds_exact_less(*pb.priority, *pa.priority)) return false;
            return pa.index < pb.index;
        }
    };

    std::vector<RValue> m_values;
    std::vector<RValue> m_priorities;
    std::set<int32_t, ByPriority> m_index{ByPriority{this}};
};

// How a value is combined into a cell.
enum class GridOp { set, add, multiply };

class CDS_Grid {
  public:
    CDS_Grid() = default;
    // Sizes must be checked with valid_size() first.
    CDS_Grid(int32_t width, int32_t height);
    static bool valid_size(int64_t width, int64_t height);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void resize(int32_t width, int32_t height);
    bool inside(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }
    RValue& at(int32_t x, int32_t y) { return m_cells[size_t(x) * size_t(m_height) + size_t(y)]; }
    const RValue& at(int32_t x, int32_t y) const {
        return m_cells[size_t(x) * size_t(m_height) + size_t(y)];
    }
    void fill(const RValue& v);
    void shuffle();
    void write(CStream& s) const;
    bool read(CStream& s);

  private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<RValue> m_cells; // column by column: cell (x, y) is m_cells[x * height + y]
};

void ds_combine(RValue& cell, const RValue& v, GridOp op);

// Cells of a rectangle (corners in any order, clipped to the grid) or of a disk, visited column
// by column: x ascending and, within a column, y ascending. f(x, y) returns false to stop.
struct RGridArea {
    int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1; // bounding box, inclusive; empty when x1 > x2
    bool disk = false;
    double xm = 0, ym = 0, r = 0;

    static RGridArea rectangle(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static RGridArea circle(const CDS_Grid& g, double xm, double ym, double r);
    template <class F> void visit(F f) const {
        for (int32_t x = x1; x <= x2; ++x)
            for (int32_t y = y1; y <= y2; ++y) {
                if (disk && r * r < (x - xm) * (x - xm) + (y - ym) * (y - ym)) continue;
                if (!f(x, y)) return;
            }
    }
};

// Statistics over the real cells of an area; strings are skipped.
struct RGridStats {
    double sum = 0;
    double max = -100000000.0; // the results when no real cell is visited
    double min = 100000000.0;
    int64_t reals = 0;
    double mean() const { return reals ? sum / double(reals) : 0.0; }
};
RGridStats ds_grid_stats(const CDS_Grid& g, const RGridArea& area);

// Combines the rectangle (x1, y1)-(x2, y2) of source into dest with its top-left corner at
// (xpos, ypos). Source and dest may be the same grid; overlapping blocks do not smear.
void ds_grid_combine_region(CDS_Grid& dest, const CDS_Grid& source, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2, int32_t xpos, int32_t ypos, GridOp op);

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
