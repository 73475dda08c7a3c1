#include "runner/script/value.h"

#include "runner/script/script_state.h"

#include <algorithm>

namespace {

// Recycled string bodies, per thread (values never cross threads, but nothing stops a thread
// from making some). Address sanitizer builds keep none, so that a reference into a released
// body is reported rather than silently reading a recycled one.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMaxFreeBodies = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kMaxFreeBodies = 0;
#else
constexpr size_t kMaxFreeBodies = 4096;
#endif
#else
constexpr size_t kMaxFreeBodies = 4096;
#endif
// A recycled body keeps its buffer up to this size; a longer text is given back.
constexpr size_t kMaxKeptCapacity = 256;

struct FreeBodies {
    RStringBody* head;
    size_t count;
};
// Plain data without a destructor: values in static storage may be released after the
// thread's destructors ran. Bodies left here at exit stay reachable through it.
thread_local FreeBodies t_free_bodies;

RStringBody* acquire_body() {
    FreeBodies& f = t_free_bodies;
    RStringBody* b = f.head;
    if (!b) return new RStringBody;
    f.head = b->next_free;
    --f.count;
    b->refs = 1;
    return b;
}

// Lists up to this size are scanned; beyond it a hash index keeps lookups constant-time.
constexpr size_t kScanLimit = 8;

size_t hash_slot(int id, size_t mask) {
    return (static_cast<uint32_t>(id) * 2654435761u >> 7) & mask;
}

} // namespace

RValue& RValue::copy_with_text(const RValue& o) {
    if (RStringBody* b = o.body()) ++b->refs; // before drop(): o may share our body
    drop();
    m_real = o.m_real;
    m_bits = o.m_bits;
    return *this;
}

void RValue::release_body(RStringBody* b) {
    FreeBodies& f = t_free_bodies;
    if (f.count >= kMaxFreeBodies) {
        delete b;
        return;
    }
    if (b->text.capacity() > kMaxKeptCapacity)
        std::string().swap(b->text);
    else
        b->text.clear();
    b->next_free = f.head;
    f.head = b;
    ++f.count;
}

RStringBody* RValue::own_body() {
    RStringBody* b = acquire_body();
    if (RStringBody* old = body()) b->text = old->text;
    drop();
    m_bits = reinterpret_cast<uintptr_t>(b) | (m_bits & kKindBit);
    return b;
}

// The text may lie in the body being replaced: it is copied before that body is dropped.
void RValue::replace_text(std::string_view s) {
    RStringBody* b = nullptr;
    if (!s.empty()) {
        b = acquire_body();
        b->text.assign(s.data(), s.size());
    }
    drop();
    m_bits = reinterpret_cast<uintptr_t>(b) | (m_bits & kKindBit);
}

void RValue::replace_text(std::string&& s) {
    RStringBody* b = nullptr;
    if (!s.empty()) {
        b = acquire_body();
        b->text = std::move(s);
    }
    drop();
    m_bits = reinterpret_cast<uintptr_t>(b) | (m_bits & kKindBit);
}

bool& uninitialised_variables_are_zero() {
    return script_state().uninitialised_zero;
}

void CVariableList::clear() {
    m_vars.clear();
    m_index.clear();
    m_duplicates = false;
}

void CVariableList::copy_from(const CVariableList& other) {
    m_vars = other.m_vars;
    m_index = other.m_index;
    m_duplicates = other.m_duplicates;
}

void CVariableList::note_duplicates() {
    std::vector<int32_t> ids;
    ids.reserve(m_vars.size());
    for (const RVariable& v : m_vars)
        ids.push_back(v.id);
    std::sort(ids.begin(), ids.end());
    m_duplicates = std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

bool CVariableList::get(int id, int index, RValue& out) const {
    if (const RValue* v = lookup(id, index)) {
        out = *v;
        return true;
    }
    if (!uninitialised_variables_are_zero()) return false;
    out = RValue();
    return true;
}

RVariable& CVariableList::append(int id) {
    RVariable& v = m_vars.emplace_back();
    v.id = id;
    if (!m_index.empty() || m_vars.size() > kScanLimit) {
        if (m_index.empty() || m_vars.size() * 2 > m_index.size())
            rebuild_index();
        else
            index_insert(id, static_cast<int32_t>(m_vars.size() - 1));
    }
    return v;
}

RVariable* CVariableList::find_indexed(int id) {
    size_t mask = m_index.size() - 1;
    for (size_t s = hash_slot(id, mask);; s = (s + 1) & mask) {
        int32_t p = m_index[s];
        if (p < 0) return nullptr;
        if (m_vars[static_cast<size_t>(p)].id == id) return &m_vars[static_cast<size_t>(p)];
    }
}

// A later entry with the same id (only a loaded list can have one) replaces the earlier, as a
// search from the newest entry would find it.
void CVariableList::index_insert(int id, int32_t position) {
    size_t mask = m_index.size() - 1;
    for (size_t s = hash_slot(id, mask);; s = (s + 1) & mask) {
        int32_t p = m_index[s];
        if (p < 0 || m_vars[static_cast<size_t>(p)].id == id) {
            m_index[s] = position;
            return;
        }
    }
}

void CVariableList::rebuild_index() {
    m_index.clear();
    if (m_vars.size() <= kScanLimit) return;
    size_t size = 16;
    while (size < m_vars.size() * 4)
        size *= 2;
    m_index.assign(size, -1);
    for (size_t i = 0; i < m_vars.size(); ++i)
        index_insert(m_vars[i].id, static_cast<int32_t>(i));
}
