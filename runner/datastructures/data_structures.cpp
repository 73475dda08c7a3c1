#include "runner/datastructures/data_structures.h"

#include "runner/script/builtins_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------- comparing values

double g_ds_precision = kDefaultPrecision;

void ds_set_precision(double precision) {
    g_ds_precision = std::fabs(precision);
}

int ds_compare_reals_slow(double x, double y) {
    if (x == y) return 0;
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return nx && ny ? 0 : (nx ? 1 : -1);
    double tolerance = g_ds_precision;
    if (tolerance == 0) tolerance = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (std::fabs(x - y) <= tolerance) return 0;
    return x < y ? -1 : 1;
}

int ds_compare_slow(const RValue& a, const RValue& b) {
    if (a.is_string() != b.is_string()) return a.is_string() ? 1 : -1;
    if (a.is_string()) {
        const int c = a.str().compare(b.str()); // byte order, like memcmp
        return (c > 0) - (c < 0);
    }
    // Reals of equal value compare equal whatever their string fields hold.
    return ds_compare_reals_slow(a.real(), b.real());
}

bool ds_exact_less(const RValue& a, const RValue& b) {
    if (a.is_string() != b.is_string()) return b.is_string();
    if (a.is_string()) return a.str() < b.str();
    const double x = a.real(), y = b.real();
    if (std::isnan(x)) return false;
    return std::isnan(y) || x < y;
}

// ---------------------------------------------------------------- encoding helpers

namespace {
// The smallest encoded value: kind, real and an empty string's length.
constexpr size_t kMinValueBytes = 4 + 8 + 4;

void write_value(CStream& s, const RValue& v) {
    s.write_int(v.kind());
    s.write_real(v.real());
    s.write_string(v.str());
}

RValue read_value(CStream& s) {
    const int32_t kind = s.read_int();
    if (kind != RValue::kReal && kind != RValue::kString) throw StreamError("unknown value kind");
    const double real = s.read_real();
    RValue v;
    v.set_raw(RValue::Kind(kind), real, s.read_string());
    return v;
}

// A count that the rest of the stream can actually hold; anything else is a damaged string.
int32_t read_count(CStream& s, size_t bytes_each) {
    const int32_t n = s.read_int();
    if (n < 0 || size_t(n) > s.remaining() / bytes_each) throw StreamError("impossible count");
    return n;
}

std::vector<RValue> read_values(CStream& s, int32_t n) {
    std::vector<RValue> values;
    values.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        values.push_back(read_value(s));
    return values;
}

void write_values(CStream& s, const std::vector<RValue>& values) {
    for (const RValue& v : values)
        write_value(s, v);
}
} // namespace

// ---------------------------------------------------------------- stack

RValue CDS_Stack::pop() {
    if (m_items.empty()) return RValue();
    RValue v = std::move(m_items.back());
    m_items.pop_back();
    return v;
}

void CDS_Stack::write(CStream& s) const {
    s.write_int(kStackCode);
    s.write_int(size());
    write_values(s, m_items);
}

bool CDS_Stack::read(CStream& s) {
    if (s.read_int() != kStackCode) return false;
    m_items = read_values(s, read_count(s, kMinValueBytes));
    return true;
}

// ---------------------------------------------------------------- queue

void CDS_Queue::clear() {
    m_items.clear();
    m_head = m_tail = 0;
}

void CDS_Queue::enqueue(const RValue& v) {
    if (size_t(m_tail) == m_items.size()) m_items.resize(m_items.size() + kGrowStep);
    m_items[size_t(m_tail++)] = v;
}

RValue CDS_Queue::dequeue() {
    if (m_head == m_tail) return RValue();
    RValue v = m_items[size_t(m_head++)];
    // Compaction copies the live elements down; the slots above the new tail keep their old
    // values, which the encoding shows.
    if (m_head > 16 && m_head > m_tail / 2) {
        std::copy(m_items.begin() + m_head, m_items.begin() + m_tail, m_items.begin());
        m_tail -= m_head;
        m_head = 0;
    }
    return v;
}

void CDS_Queue::write(CStream& s) const {
    s.write_int(kQueueCode);
    s.write_int(m_tail);
    s.write_int(m_head);
    s.write_int(int32_t(m_items.size()));
    write_values(s, m_items);
}

bool CDS_Queue::read(CStream& s) {
    if (s.read_int() != kQueueCode) return false;
    m_tail = s.read_int();
    m_head = s.read_int();
    const int32_t capacity = read_count(s, kMinValueBytes);
    if (m_head < 0 || m_head > m_tail || m_tail > capacity) throw StreamError("queue out of range");
    m_items = read_values(s, capacity);
    return true;
}

// ---------------------------------------------------------------- list

void CDS_List::insert(int32_t pos, const RValue& v) {
    if (pos >= 0 && pos <= size()) m_items.insert(m_items.begin() + pos, v);
}

void CDS_List::replace(int32_t pos, const RValue& v) {
    if (pos >= 0 && pos < size()) m_items[size_t(pos)] = v;
}

void CDS_List::remove(int32_t pos) {
    if (pos >= 0 && pos < size()) m_items.erase(m_items.begin() + pos);
}

int32_t CDS_List::find_index(const RValue& v) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (ds_equal(m_items[i], v)) return int32_t(i);
    return -1;
}

const RValue& CDS_List::find_value(int32_t pos) const {
    static const RValue zero;
    return pos >= 0 && pos < size() ? m_items[size_t(pos)] : zero;
}

// The list sorts as a step-by-step insertion sort would: ascending swaps neighbours while the
// left is greater (equal values keep their order), descending while the left is less or equal
// (equal values end up reversed). When the tolerance agrees with the exact order on these
// values, that is a stable sort by the exact order, reversed for descending; only values within
// the precision of each other yet not equal take the quadratic literal path.
void CDS_List::sort(bool ascending) {
    std::vector<RValue> sorted = m_items;
    std::stable_sort(sorted.begin(), sorted.end(), ds_exact_less);
    bool consistent = true;
    for (size_t i = 1; i < sorted.size() && consistent; ++i)
        consistent =
            !ds_exact_less(sorted[i - 1], sorted[i]) || ds_compare(sorted[i - 1], sorted[i]) < 0;
    if (consistent) {
        if (!ascending) std::reverse(sorted.begin(), sorted.end());
        m_items = std::move(sorted);
        return;
    }
    for (size_t i = 1; i < m_items.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const int c = ds_compare(m_items[j - 1], m_items[j]);
            if (ascending ? c <= 0 : c > 0) break;
            std::swap(m_items[j - 1], m_items[j]);
        }
}

void CDS_List::shuffle() {
    const uint32_t n = uint32_t(m_items.size());
    for (uint64_t k = 0; k < uint64_t(n) * 8; ++k) {
        const uint32_t a = random_draw_integer(n);
        const uint32_t b = random_draw_integer(n);
        std::swap(m_items[a], m_items[b]);
    }
}

void CDS_List::write(CStream& s) const {
    s.write_int(kListCode);
    s.write_int(size());
    write_values(s, m_items);
}

bool CDS_List::read(CStream& s) {
    if (s.read_int() != kListCode) return false;
    m_items = read_values(s, read_count(s, kMinValueBytes));
    return true;
}

// ---------------------------------------------------------------- map

namespace {
using Node = CDS_Map::Node;

// Number of leading keys of a node for which below(i) holds: a binary search, written so that
// the compiler can choose between the halves without a branch (the halves are picked at random
// in a search, so a branch would mostly be mispredicted). Any answer of below() keeps it within
// the range; on keys that are not in order it lands where the same halving always lands.
template <class Below> int32_t count_below(const Node* node, Below below) {
    // The halvings load keys that depend on each other; asking for all of the node's key lines
    // first lets a node that is not in the cache arrive in one wait instead of one per halving.
    for (int32_t i = 0; i < node->count; i += 8)
        __builtin_prefetch(node->reals + i);
    int32_t lo = 0, hi = node->count;
    while (lo < hi) {
        const int32_t mid = (lo + hi) / 2;
        const bool b = below(mid);
        lo = b ? mid + 1 : lo;
        hi = b ? hi : mid;
    }
    return lo;
}

void insert_key(Node* node, int32_t i, double real, int32_t ref) {
    const size_t after = size_t(node->count - i);
    std::memmove(node->reals + i + 1, node->reals + i, after * sizeof(double));
    std::memmove(node->refs + i + 1, node->refs + i, after * sizeof(int32_t));
    node->reals[i] = real;
    node->refs[i] = ref;
    ++node->count;
}

void erase_key(Node* node, int32_t i) {
    const size_t after = size_t(node->count - i - 1);
    std::memmove(node->reals + i, node->reals + i + 1, after * sizeof(double));
    std::memmove(node->refs + i, node->refs + i + 1, after * sizeof(int32_t));
    --node->count;
}

// Whether real parts a then b are in order, NaN last.
bool in_order(double a, double b) {
    return b != b || a <= b;
}

// Whether a key with this real part inserted at i of the leaf keeps the leaves in order.
bool fits_order(const Node* leaf, int32_t i, double real) {
    const Node* before = i > 0 ? leaf : leaf->prev;
    const Node* after = i < leaf->count ? leaf : leaf->next;
    return (!before || in_order(before->reals[i > 0 ? i - 1 : before->count - 1], real)) &&
           (!after || in_order(real, after->reals[i < leaf->count ? i : 0]));
}

int32_t index_in_parent(const Node* child) {
    const auto& siblings = child->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == child) return int32_t(i);
    return 0; // not reached: a child is always among its parent's children
}

// After a node's first key changed, copies it up as far as it is also its ancestors' first.
void update_first(Node* node) {
    for (Node* child = node; child->parent; child = child->parent) {
        const int32_t i = index_in_parent(child);
        child->parent->reals[i] = child->reals[0];
        child->parent->refs[i] = child->refs[0];
        if (i != 0) break;
    }
}
} // namespace

struct CDS_Map::Position {
    Node* leaf = nullptr;
    int32_t index = 0;
    // Moves a position just past a leaf's end to the start of the next leaf.
    Position normalized() const {
        if (leaf && index == leaf->count) return {leaf->next, 0};
        return *this;
    }
};

CDS_Map::CDS_Map() : m_root(std::make_unique<Node>()) {}
CDS_Map::~CDS_Map() = default;
CDS_Map::CDS_Map(CDS_Map&&) noexcept = default;
CDS_Map& CDS_Map::operator=(CDS_Map&&) noexcept = default;
CDS_Map::CDS_Map(const CDS_Map& other) : CDS_Map() {
    *this = other;
}

CDS_Map& CDS_Map::operator=(const CDS_Map& other) {
    if (this == &other) return *this;
    clear();
    other.for_each([this](const Entry& e) { append(e.key, e.value); });
    return *this;
}

void CDS_Map::clear() {
    m_root = std::make_unique<Node>();
    m_entries.clear();
    m_free.clear();
    m_count = 0;
    m_finger = nullptr;
    m_ordered = true;
}

CDS_Map::Node* CDS_Map::leftmost_leaf() const {
    Node* node = m_root.get();
    while (!node->leaf)
        node = node->children.front().get();
    return node;
}

CDS_Map::Node* CDS_Map::rightmost_leaf() const {
    Node* node = m_root.get();
    while (!node->leaf)
        node = node->children.back().get();
    return node;
}

const CDS_Map::Entry* CDS_Map::entry_at(const Node* node, int32_t i) const {
    return &pooled(Node::slot(node->refs[i]));
}

const CDS_Map::Entry* CDS_Map::entry_at(const Position& at) const {
    return at.leaf ? entry_at(at.leaf, at.index) : nullptr;
}

// A real key against a real probe compares from the node alone; anything else from the entry.
int CDS_Map::compare_key(const Node* node, int32_t i, const RValue& probe) const {
    if (node->refs[i] >= 0 && probe.is_real())
        return ds_compare_reals(node->reals[i], probe.real());
    return ds_compare(entry_at(node, i)->key, probe);
}

// Descends to the first entry for which below(key) is false, assuming the keys are ordered: in
// each inner node into the last child whose first key is below the probe. below() gets the
// result of comparing a key with the probe.
template <class Below> CDS_Map::Position CDS_Map::search(const RValue& probe, Below below) const {
    Node* node = m_root.get();
    for (;;) {
        const int32_t n =
            count_below(node, [&](int32_t i) { return below(compare_key(node, i, probe)); });
        if (node->leaf) return {node, n};
        node = node->children[size_t(n ? n - 1 : 0)].get();
    }
}

// The same descent when the test is a plain bound on real keys, which string keys fail through
// their NaN. On ordered keys the descent ends in the leaf whose first key is below the probe
// (or that is the leftmost) and whose last is not (or that is the rightmost); so the last leaf
// searched is asked first, touching only its own keys.
template <class Below> CDS_Map::Position CDS_Map::search_reals(Below below) const {
    if (Node* leaf = m_finger; leaf && m_ordered && leaf->count > 0 &&
                               (!leaf->next || !below(leaf->reals[leaf->count - 1])) &&
                               (!leaf->prev || below(leaf->reals[0])))
        return {leaf, count_below(leaf, [&](int32_t i) { return below(leaf->reals[i]); })};
    Node* node = m_root.get();
    for (;;) {
        const int32_t n = count_below(node, [&](int32_t i) { return below(node->reals[i]); });
        if (node->leaf) {
            m_finger = node;
            return {node, n};
        }
        node = node->children[size_t(n ? n - 1 : 0)].get();
    }
}

// A finite real probe under a nonzero precision p makes "key < probe" the bound key - probe < -p
// and "key <= probe" the bound key - probe <= p: exactly the answers of the inline comparison,
// which differ from its full rules only for NaN and infinite differences. A NaN key fails both
// bounds as it is greater than every real, and so does a string key (whose real part the nodes
// hold as NaN) as it is greater than every real; infinite keys against a finite probe compare
// as their sign says.
static bool plain_real_probe(const RValue& probe) {
    return probe.is_real() && std::isfinite(probe.real()) && ds_precision() > 0;
}

CDS_Map::Position CDS_Map::lower(const RValue& key) const {
    if (plain_real_probe(key)) {
        const double p = key.real(), bound = -ds_precision();
        return search_reals([p, bound](double k) { return k - p < bound; });
    }
    return search(key, [](int c) { return c < 0; });
}

CDS_Map::Position CDS_Map::upper(const RValue& key) const {
    if (plain_real_probe(key)) {
        const double p = key.real(), bound = ds_precision();
        return search_reals([p, bound](double k) { return k - p <= bound; });
    }
    return search(key, [](int c) { return c <= 0; });
}

int32_t CDS_Map::new_slot(const RValue& key, const RValue& value) {
    int32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = int32_t(m_entries.size());
        m_entries.emplace_back();
    }
    Entry& e = pooled(slot);
    e.key = key;
    e.value = value;
    return slot;
}

// Moves the upper half of a full node into a new right sibling, which joins the parent (a new
// root when the node was the root). Returns the sibling.
CDS_Map::Node* CDS_Map::split(Node* node) {
    auto sibling = std::make_unique<Node>();
    Node* right = sibling.get();
    right->leaf = node->leaf;
    const int32_t half = node->count / 2, moved = node->count - half;
    std::memcpy(right->reals, node->reals + half, size_t(moved) * sizeof(double));
    std::memcpy(right->refs, node->refs + half, size_t(moved) * sizeof(int32_t));
    right->count = moved;
    node->count = half;
    if (node->leaf) {
        right->next = node->next;
        if (right->next) right->next->prev = right;
        right->prev = node;
        node->next = right;
    } else {
        right->children.reserve(Node::kMax);
        for (size_t i = size_t(half); i < node->children.size(); ++i) {
            node->children[i]->parent = right;
            right->children.push_back(std::move(node->children[i]));
        }
        node->children.resize(size_t(half));
    }
    if (!node->parent) { // the root splits: the tree grows one level
        auto root = std::make_unique<Node>();
        root->leaf = false;
        root->children.reserve(Node::kMax);
        root->reals[0] = node->reals[0];
        root->refs[0] = node->refs[0];
        root->count = 1;
        node->parent = root.get();
        root->children.push_back(std::move(m_root));
        m_root = std::move(root);
    }
    insert_child(node->parent, index_in_parent(node) + 1, std::move(sibling));
    return right;
}

// Inserts child at position at (never 0: a new child always follows its left sibling).
void CDS_Map::insert_child(Node* parent, int32_t at, std::unique_ptr<Node> child) {
    if (parent->count == Node::kMax) {
        Node* right = split(parent);
        if (at > parent->count) {
            at -= parent->count;
            parent = right;
        }
    }
    child->parent = parent;
    insert_key(parent, at, child->reals[0], child->refs[0]);
    parent->children.insert(parent->children.begin() + at, std::move(child));
}

void CDS_Map::insert_at(Position at, int32_t slot) {
    Node* leaf = at.leaf;
    int32_t i = at.index;
    if (leaf->count == Node::kMax) {
        Node* right = split(leaf);
        if (i > leaf->count) {
            i -= leaf->count;
            leaf = right;
        }
    }
    const RValue& key = pooled(slot).key;
    const double real = key.is_string() ? std::numeric_limits<double>::quiet_NaN() : key.real();
    if (m_ordered) m_ordered = fits_order(leaf, i, real);
    insert_key(leaf, i, real, key.is_string() ? ~slot : slot);
    ++m_count;
    if (i == 0) update_first(leaf);
}

void CDS_Map::erase_at(const Position& at) {
    Node* node = at.leaf;
    const int32_t slot = Node::slot(node->refs[at.index]);
    erase_key(node, at.index);
    pooled(slot) = Entry(); // lets go of its strings at once
    m_free.push_back(slot);
    --m_count;
    if (m_count == 0) {
        clear();
        return;
    }
    if (node->count > 0) {
        if (at.index == 0) update_first(node);
        return;
    }
    // An empty leaf leaves the tree, and so does every inner node it leaves empty.
    m_finger = nullptr;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    while (node->parent) {
        Node* parent = node->parent;
        const int32_t i = index_in_parent(node);
        erase_key(parent, i);
        parent->children.erase(parent->children.begin() + i);
        if (parent->count > 0) {
            if (i == 0) update_first(parent);
            break;
        }
        node = parent;
    }
    // A root with a single child hands the tree down to it.
    while (!m_root->leaf && m_root->count == 1) {
        std::unique_ptr<Node> child = std::move(m_root->children.front());
        child->parent = nullptr;
        m_root = std::move(child);
    }
}

void CDS_Map::append(const RValue& key, const RValue& value) {
    Node* leaf = rightmost_leaf();
    insert_at({leaf, leaf->count}, new_slot(key, value));
}

void CDS_Map::add(const RValue& key, const RValue& value) {
    const Position at = upper(key);
    insert_at(at, new_slot(key, value));
}

const CDS_Map::Entry* CDS_Map::find(const RValue& key) const {
    const Entry* e = entry_at(lower(key).normalized());
    return e && ds_equal(e->key, key) ? e : nullptr;
}

void CDS_Map::replace(const RValue& key, const RValue& value) {
    const Position at = lower(key).normalized();
    if (at.leaf && ds_equal(entry_at(at)->key, key))
        pooled(Node::slot(at.leaf->refs[at.index])).value = value;
}

void CDS_Map::remove(const RValue& key) {
    const Position at = lower(key).normalized();
    if (at.leaf && ds_equal(entry_at(at)->key, key)) erase_at(at);
}

const CDS_Map::Entry* CDS_Map::find_previous(const RValue& key) const {
    const Position at = lower(key);
    if (at.index > 0) return entry_at(at.leaf, at.index - 1);
    return at.leaf->prev ? entry_at(at.leaf->prev, at.leaf->prev->count - 1) : nullptr;
}

const CDS_Map::Entry* CDS_Map::find_next(const RValue& key) const {
    return entry_at(upper(key).normalized());
}

const CDS_Map::Entry* CDS_Map::first() const {
    const Node* leaf = leftmost_leaf();
    return leaf->count ? entry_at(leaf, 0) : nullptr;
}

const CDS_Map::Entry* CDS_Map::last() const {
    const Node* leaf = rightmost_leaf();
    return leaf->count ? entry_at(leaf, leaf->count - 1) : nullptr;
}

void CDS_Map::write(CStream& s) const {
    s.write_int(kMapCode);
    s.write_int(m_count);
    for_each([&](const Entry& e) { write_value(s, e.key); });
    for_each([&](const Entry& e) { write_value(s, e.value); });
}

// The pairs are taken in the order stored, sorted or not, as the string holds them.
bool CDS_Map::read(CStream& s) {
    if (s.read_int() != kMapCode) return false;
    const int32_t n = read_count(s, 2 * kMinValueBytes);
    std::vector<RValue> keys = read_values(s, n);
    std::vector<RValue> values = read_values(s, n);
    clear();
    for (int32_t i = 0; i < n; ++i)
        append(keys[size_t(i)], values[size_t(i)]);
    return true;
}

// ---------------------------------------------------------------- priority queue

CDS_Priority& CDS_Priority::operator=(const CDS_Priority& other) {
    if (this == &other) return *this;
    m_values = other.m_values;
    m_priorities = other.m_priorities;
    rebuild_index();
    return *this;
}

CDS_Priority& CDS_Priority::operator=(CDS_Priority&& other) noexcept {
    m_values = std::move(other.m_values);
    m_priorities = std::move(other.m_priorities);
    rebuild_index();
    other.clear();
    return *this;
}

// The index's comparator points at its owner, so a copied queue builds an index of its own.
void CDS_Priority::rebuild_index() {
    m_index = std::set<int32_t, ByPriority>(ByPriority{this});
    for (int32_t i = 0; i < size(); ++i)
        m_index.insert(m_index.end(), i);
}

void CDS_Priority::clear() {
    m_index.clear();
    m_values.clear();
    m_priorities.clear();
}

void CDS_Priority::add(const RValue& value, const RValue& priority) {
    m_values.push_back(value);
    m_priorities.push_back(priority);
    m_index.insert(size() - 1);
}

int32_t CDS_Priority::find_value(const RValue& value) const {
    for (size_t i = 0; i < m_values.size(); ++i)
        if (ds_equal(m_values[i], value)) return int32_t(i);
    return -1;
}

void CDS_Priority::change_priority(const RValue& value, const RValue& priority) {
    const int32_t i = find_value(value);
    if (i < 0) return;
    m_index.erase(i);
    m_priorities[size_t(i)] = priority;
    m_index.insert(i);
}

RValue CDS_Priority::find_priority(const RValue& value) const {
    const int32_t i = find_value(value);
    return i < 0 ? RValue() : m_priorities[size_t(i)];
}

void CDS_Priority::delete_value(const RValue& value) {
    const int32_t i = find_value(value);
    if (i >= 0) remove(i);
}

// The last entry moves into the hole, as the encoding and later ties show.
void CDS_Priority::remove(int32_t i) {
    const int32_t last = size() - 1;
    m_index.erase(i);
    if (i != last) {
        m_index.erase(last);
        m_values[size_t(i)] = std::move(m_values.back());
        m_priorities[size_t(i)] = std::move(m_priorities.back());
        m_index.insert(i);
    }
    m_values.pop_back();
    m_priorities.pop_back();
}

// The literal search: walk the entries in storage order and keep the first one whose priority is
// strictly smaller (sign -1) or greater (sign 1) than the best so far.
int32_t CDS_Priority::walk(int sign) const {
    int32_t best = 0;
    for (int32_t i = 1; i < size(); ++i)
        if (ds_compare(m_priorities[size_t(i)], m_priorities[size_t(best)]) == sign) best = i;
    return best;
}

// The walk ends on the first stored entry with the exactly smallest priority whenever every other
// priority is beyond the precision from it; the index answers that in logarithmic time. Only
// when a different priority lies within the precision does the literal walk decide.
int32_t CDS_Priority::find_min() const {
    if (m_index.empty()) return -1;
    const int32_t best = *m_index.begin();
    const auto next = m_index.upper_bound(Probe{&m_priorities[size_t(best)], INT32_MAX});
    if (next == m_index.end() ||
        ds_compare(m_priorities[size_t(best)], m_priorities[size_t(*next)]) < 0)
        return best;
    return walk(-1);
}

int32_t CDS_Priority::find_max() const {
    if (m_index.empty()) return -1;
    const RValue& top = m_priorities[size_t(*m_index.rbegin())];
    const auto group = m_index.lower_bound(Probe{&top, INT32_MIN});
    if (group == m_index.begin() || ds_compare(m_priorities[size_t(*std::prev(group))], top) < 0)
        return *group;
    return walk(1);
}

void CDS_Priority::write(CStream& s) const {
    s.write_int(kPriorityCode);
    s.write_int(size());
    write_values(s, m_priorities);
    write_values(s, m_values);
}

bool CDS_Priority::read(CStream& s) {
    if (s.read_int() != kPriorityCode) return false;
    const int32_t n = read_count(s, 2 * kMinValueBytes);
    m_priorities = read_values(s, n);
    m_values = read_values(s, n);
    rebuild_index();
    return true;
}

// ---------------------------------------------------------------- grid

bool CDS_Grid::valid_size(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && (width == 0 || height <= kMaxGridCells / width);
}

CDS_Grid::CDS_Grid(int32_t width, int32_t height)
    : m_width(width), m_height(height), m_cells(size_t(width) * size_t(height)) {}

void CDS_Grid::resize(int32_t width, int32_t height) {
    std::vector<RValue> cells(size_t(width) * size_t(height));
    const int32_t w = std::min(width, m_width), h = std::min(height, m_height);
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y)
            cells[size_t(x) * size_t(height) + size_t(y)] = std::move(at(x, y));
    m_cells = std::move(cells);
    m_width = width;
    m_height = height;
}

void CDS_Grid::fill(const RValue& v) {
    std::fill(m_cells.begin(), m_cells.end(), v);
}

void CDS_Grid::shuffle() {
    const uint32_t w = uint32_t(m_width), h = uint32_t(m_height);
    for (uint64_t k = 0; k < uint64_t(w) * h * 8; ++k) {
        const uint32_t x1 = random_draw_integer(w), x2 = random_draw_integer(w);
        const uint32_t y1 = random_draw_integer(h), y2 = random_draw_integer(h);
        std::swap(at(int32_t(x1), int32_t(y1)), at(int32_t(x2), int32_t(y2)));
    }
}

void CDS_Grid::write(CStream& s) const {
    s.write_int(kGridCode);
    s.write_int(m_width);
    s.write_int(m_height);
    write_values(s, m_cells);
}

bool CDS_Grid::read(CStream& s) {
    if (s.read_int() != kGridCode) return false;
    const int32_t width = s.read_int();
    const int32_t height = s.read_int();
    if (!valid_size(width, height) ||
        size_t(width) * size_t(height) > s.remaining() / kMinValueBytes)
        throw StreamError("impossible grid size");
    m_cells = read_values(s, width * height);
    m_width = width;
    m_height = height;
    return true;
}

void ds_combine(RValue& cell, const RValue& v, GridOp op) {
    const bool reals = cell.is_real() && v.is_real();
    switch (op) {
    case GridOp::set:
        cell = v;
        break;
    case GridOp::add:
        if (reals)
            cell.set_real(cell.real() + v.real());
        else if (cell.is_string() && v.is_string())
            cell.str_mut() += v.str();
        else
            cell = v;
        break;
    case GridOp::multiply:
        if (reals) cell.set_real(cell.real() * v.real());
        break;
    }
}

RGridArea RGridArea::rectangle(const CDS_Grid& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    RGridArea a;
    a.x1 = std::max(std::min(x1, x2), 0);
    a.x2 = std::min(std::max(x1, x2), g.width() - 1);
    a.y1 = std::max(std::min(y1, y2), 0);
    a.y2 = std::min(std::max(y1, y2), g.height() - 1);
    return a;
}

RGridArea RGridArea::circle(const CDS_Grid& g, double xm, double ym, double r) {
    RGridArea a;
    a.disk = true;
    a.xm = xm;
    a.ym = ym;
    a.r = r;
    const double left = std::floor(xm - r), right = std::ceil(xm + r);
    const double top = std::floor(ym - r), bottom = std::ceil(ym + r);
    if (!(left <= right && top <= bottom)) return a; // a negative or NaN radius
    a.x1 = int32_t(std::clamp(left, 0.0, double(g.width())));
    a.x2 = int32_t(std::clamp(right, -1.0, double(g.width()) - 1));
    a.y1 = int32_t(std::clamp(top, 0.0, double(g.height())));
    a.y2 = int32_t(std::clamp(bottom, -1.0, double(g.height()) - 1));
    return a;
}

RGridStats ds_grid_stats(const CDS_Grid& g, const RGridArea& area) {
    RGridStats st;
    area.visit([&](int32_t x, int32_t y) {
        const RValue& c = g.at(x, y);
        if (!c.is_real()) return true;
        const double v = c.real();
        st.sum += v;
        // The first real cell sets max and min, so that cells beyond the start values count.
        st.max = st.reals == 0 ? v : std::max(st.max, v);
        st.min = st.reals == 0 ? v : std::min(st.min, v);
        ++st.reals;
        return true;
    });
    return st;
}

void ds_grid_combine_region(CDS_Grid& dest, const CDS_Grid& source, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2, int32_t xpos, int32_t ypos, GridOp op) {
    // Work in 64 bits: positions far outside the grids must not overflow.
    int64_t left = std::max(std::min(x1, x2), 0),
            right = std::min(std::max(x1, x2), source.width() - 1);
    int64_t top = std::max(std::min(y1, y2), 0),
            bottom = std::min(std::max(y1, y2), source.height() - 1);
    int64_t px = xpos, py = ypos;
    if (px < 0) {
        left -= px;
        px = 0;
    }
    if (py < 0) {
        top -= py;
        py = 0;
    }
    right = std::min(right, left + dest.width() - 1 - px);
    bottom = std::min(bottom, top + dest.height() - 1 - py);
    if (left > right || top > bottom) return;

    // When source and destination overlap, read each source cell before it is overwritten.
    const bool leftwards = left < px, upwards = top < py;
    for (int64_t i = 0; i <= right - left; ++i) {
        const int64_t x = leftwards ? right - i : left + i;
        for (int64_t j = 0; j <= bottom - top; ++j) {
            const int64_t y = upwards ? bottom - j : top + j;
            const RValue v = source.at(int32_t(x), int32_t(y));
            ds_combine(dest.at(int32_t(px + x - left), int32_t(py + y - top)), v, op);
        }
    }
}
