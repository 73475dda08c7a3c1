#include "runner/datastructures/ds_map.h"

#include "runner/datastructures/ds_compare.h"
#include "runner/datastructures/ds_encoding.h"

#include <cmath>
#include <cstring>
#include <limits>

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
    for_each([&](const Entry& e) { ds_write_value(s, e.key); });
    for_each([&](const Entry& e) { ds_write_value(s, e.value); });
}

// The pairs are taken in the order stored, sorted or not, as the string holds them.
bool CDS_Map::read(CStream& s) {
    if (s.read_int() != kMapCode) return false;
    const int32_t n = ds_read_count(s, 2 * kMinValueBytes);
    std::vector<RValue> keys = ds_read_values(s, n);
    std::vector<RValue> values = ds_read_values(s, n);
    clear();
    for (int32_t i = 0; i < n; ++i)
        append(keys[size_t(i)], values[size_t(i)]);
    return true;
}
