#include "runner/datastructures/Support_Data_Structures.h"

#include "runner/script/Function_Math.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- comparing values

double g_ds_precision = kDefaultPrecision;

void ds_set_precision(double precision) { g_ds_precision = std::fabs(precision); }

int ds_compare_slow(const RValue& a, const RValue& b) {
    if (a.is_string() != b.is_string()) return a.is_string() ? 1 : -1;
    if (a.is_string()) {
        const int c = a.str().compare(b.str()); // byte order, like memcmp
        return (c > 0) - (c < 0);
    }
    // Reals of equal value compare equal whatever their string fields hold.
    const double x = a.real(), y = b.real();
    if (x == y) return 0;
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return nx && ny ? 0 : (nx ? 1 : -1);
    double tolerance = g_ds_precision;
    if (tolerance == 0) tolerance = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
    if (std::fabs(x - y) <= tolerance) return 0;
    return x < y ? -1 : 1;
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
    for (int32_t i = 0; i < n; ++i) values.push_back(read_value(s));
    return values;
}

void write_values(CStream& s, const std::vector<RValue>& values) {
    for (const RValue& v : values) write_value(s, v);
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

RValue CDS_List::find_value(int32_t pos) const {
    return pos >= 0 && pos < size() ? m_items[size_t(pos)] : RValue();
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
        consistent = !ds_exact_less(sorted[i - 1], sorted[i]) || ds_compare(sorted[i - 1], sorted[i]) < 0;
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
// Leaves hold up to kLeafMax entries and inner nodes up to kNodeMax children; a node that
// grows past its limit splits in two halves.
constexpr size_t kLeafMax = 64;
constexpr size_t kNodeMax = 32;

// Number of leading elements for which below() holds (a binary search; any answer of below()
// keeps it within the range).
template <class T, class Get, class Below>
size_t count_below(const std::vector<T>& items, Get get, Below below) {
    size_t lo = 0, hi = items.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (below(get(items[mid]))) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}
} // namespace

struct CDS_Map::Position {
    Node* leaf = nullptr;
    size_t index = 0;
    // Moves a position just past a leaf's end to the start of the next leaf.
    Position normalized() const {
        if (leaf && index == leaf->entries.size()) return {leaf->next, 0};
        return *this;
    }
    const Entry* entry() const { return leaf ? &leaf->entries[index] : nullptr; }
};

CDS_Map::CDS_Map() : m_root(std::make_unique<Node>()) {}
CDS_Map::~CDS_Map() = default;
CDS_Map::CDS_Map(CDS_Map&&) noexcept = default;
CDS_Map& CDS_Map::operator=(CDS_Map&&) noexcept = default;
CDS_Map::CDS_Map(const CDS_Map& other) : CDS_Map() { *this = other; }

CDS_Map& CDS_Map::operator=(const CDS_Map& other) {
    if (this == &other) return *this;
    clear();
    other.for_each([this](const Entry& e) { append(e); });
    return *this;
}

void CDS_Map::clear() {
    m_root = std::make_unique<Node>();
    m_count = 0;
}

CDS_Map::Node* CDS_Map::leftmost_leaf() const {
    Node* node = m_root.get();
    while (!node->is_leaf()) node = node->children.front().get();
    return node;
}

// Descends to the first entry for which below(key) is false, assuming the keys are ordered: in
// each inner node into the last child whose first key is below the probe.
template <class Below> CDS_Map::Position CDS_Map::search(const RValue& probe, Below below) const {
    auto test = [&](const RValue& key) { return below(ds_compare(key, probe)); };
    Node* node = m_root.get();
    while (!node->is_leaf()) {
        const size_t n = count_below(node->firsts, [](const RValue& k) -> const RValue& { return k; }, test);
        node = node->children[n ? n - 1 : 0].get();
    }
    return {node, count_below(node->entries, [](const Entry& e) -> const RValue& { return e.key; }, test)};
}

CDS_Map::Position CDS_Map::lower(const RValue& key) const {
    return search(key, [](int c) { return c < 0; });
}

CDS_Map::Position CDS_Map::upper(const RValue& key) const {
    return search(key, [](int c) { return c <= 0; });
}

namespace {
using Node = CDS_Map::Node;

const RValue& first_key(const Node& n) { return n.is_leaf() ? n.entries.front().key : n.firsts.front(); }

size_t index_in_parent(const Node* child) {
    const auto& siblings = child->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == child) return i;
    return 0; // not reached: a child is always among its parent's children
}

// After a node's first key changed, copies it up as far as it is also its ancestors' first.
void update_first(Node* node) {
    for (Node* child = node; child->parent; child = child->parent) {
        const size_t i = index_in_parent(child);
        child->parent->firsts[i] = first_key(*child);
        if (i != 0) break;
    }
}
} // namespace

void CDS_Map::insert_at(const Position& at, Entry entry) {
    Node* leaf = at.leaf;
    leaf->entries.insert(leaf->entries.begin() + ptrdiff_t(at.index), std::move(entry));
    ++m_count;
    if (at.index == 0) update_first(leaf);

    // Split overfull nodes from the leaf upwards.
    for (Node* node = leaf; node->entries.size() > kLeafMax || node->children.size() > kNodeMax;) {
        auto sibling = std::make_unique<Node>();
        Node* sib = sibling.get();
        if (node->is_leaf()) {
            const auto half = node->entries.begin() + ptrdiff_t(node->entries.size() / 2);
            sib->entries.reserve(kLeafMax + 1); // leaves never move their entries to grow
            sib->entries.assign(std::make_move_iterator(half), std::make_move_iterator(node->entries.end()));
            node->entries.erase(half, node->entries.end());
            sib->next = node->next;
            if (sib->next) sib->next->prev = sib;
            sib->prev = node;
            node->next = sib;
        } else {
            const size_t half = node->children.size() / 2;
            for (size_t i = half; i < node->children.size(); ++i) {
                node->children[i]->parent = sib;
                sib->children.push_back(std::move(node->children[i]));
                sib->firsts.push_back(std::move(node->firsts[i]));
            }
            node->children.resize(half);
            node->firsts.resize(half);
        }
        if (!node->parent) { // the root splits: the tree grows one level
            auto root = std::make_unique<Node>();
            root->firsts = {first_key(*node), first_key(*sib)};
            node->parent = sib->parent = root.get();
            root->children.push_back(std::move(m_root));
            root->children.push_back(std::move(sibling));
            m_root = std::move(root);
            break;
        }
        Node* parent = node->parent;
        const size_t i = index_in_parent(node) + 1;
        sib->parent = parent;
        parent->firsts.insert(parent->firsts.begin() + ptrdiff_t(i), first_key(*sib));
        parent->children.insert(parent->children.begin() + ptrdiff_t(i), std::move(sibling));
        node = parent;
    }
}

void CDS_Map::erase_at(const Position& at) {
    Node* node = at.leaf;
    node->entries.erase(node->entries.begin() + ptrdiff_t(at.index));
    --m_count;
    if (!node->entries.empty()) {
        if (at.index == 0) update_first(node);
        return;
    }
    // An empty leaf leaves the tree, and so does every inner node it leaves empty.
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    while (node->parent) {
        Node* parent = node->parent;
        const size_t i = index_in_parent(node);
        parent->children.erase(parent->children.begin() + ptrdiff_t(i));
        parent->firsts.erase(parent->firsts.begin() + ptrdiff_t(i));
        if (!parent->children.empty()) {
            if (i == 0) update_first(parent);
            break;
        }
        node = parent;
    }
    if (m_count == 0) {
        clear();
        return;
    }
    // A root with a single child hands the tree down to it.
    while (m_root->children.size() == 1) {
        std::unique_ptr<Node> child = std::move(m_root->children.front());
        child->parent = nullptr;
        m_root = std::move(child);
    }
}

void CDS_Map::append(Entry entry) {
    Node* node = m_root.get();
    while (!node->is_leaf()) node = node->children.back().get();
    insert_at({node, node->entries.size()}, std::move(entry));
}

void CDS_Map::add(const RValue& key, const RValue& value) { insert_at(upper(key), {key, value}); }

const CDS_Map::Entry* CDS_Map::find(const RValue& key) const {
    const Entry* e = lower(key).normalized().entry();
    return e && ds_equal(e->key, key) ? e : nullptr;
}

void CDS_Map::replace(const RValue& key, const RValue& value) {
    if (const Entry* e = find(key)) const_cast<Entry*>(e)->value = value;
}

void CDS_Map::remove(const RValue& key) {
    const Position at = lower(key).normalized();
    if (at.leaf && ds_equal(at.entry()->key, key)) erase_at(at);
}

const CDS_Map::Entry* CDS_Map::find_previous(const RValue& key) const {
    const Position at = lower(key);
    if (at.index > 0) return &at.leaf->entries[at.index - 1];
    return at.leaf->prev ? &at.leaf->prev->entries.back() : nullptr;
}

const CDS_Map::Entry* CDS_Map::find_next(const RValue& key) const {
    return upper(key).normalized().entry();
}

const CDS_Map::Entry* CDS_Map::first() const {
    const Node* leaf = leftmost_leaf();
    return leaf->entries.empty() ? nullptr : &leaf->entries.front();
}

const CDS_Map::Entry* CDS_Map::last() const {
    const Node* node = m_root.get();
    while (!node->is_leaf()) node = node->children.back().get();
    return node->entries.empty() ? nullptr : &node->entries.back();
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
    for (int32_t i = 0; i < n; ++i) append({std::move(keys[size_t(i)]), std::move(values[size_t(i)])});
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
    for (int32_t i = 0; i < size(); ++i) m_index.insert(m_index.end(), i);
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
    if (next == m_index.end() || ds_compare(m_priorities[size_t(best)], m_priorities[size_t(*next)]) < 0)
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
        for (int32_t y = 0; y < h; ++y) cells[size_t(x) * size_t(height) + size_t(y)] = std::move(at(x, y));
    m_cells = std::move(cells);
    m_width = width;
    m_height = height;
}

void CDS_Grid::fill(const RValue& v) { std::fill(m_cells.begin(), m_cells.end(), v); }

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
    if (!valid_size(width, height) || size_t(width) * size_t(height) > s.remaining() / kMinValueBytes)
        throw StreamError("impossible grid size");
    m_cells = read_values(s, width * height);
    m_width = width;
    m_height = height;
    return true;
}

void ds_combine(RValue& cell, const RValue& v, GridOp op) {
    const bool reals = cell.is_real() && v.is_real();
    switch (op) {
    case GridOp::set: cell = v; break;
    case GridOp::add:
        if (reals) cell.set_real(cell.real() + v.real());
        else if (cell.is_string() && v.is_string()) cell.str_mut() += v.str();
        else cell = v;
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
    int64_t left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), source.width() - 1);
    int64_t top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), source.height() - 1);
    int64_t px = xpos, py = ypos;
    if (px < 0) { left -= px; px = 0; }
    if (py < 0) { top -= py; py = 0; }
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
