#include "runner/datastructures/ds_priority_queue.h"

#include "runner/datastructures/ds_encoding.h"

#include <iterator>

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
    ds_write_values(s, m_priorities);
    ds_write_values(s, m_values);
}

bool CDS_Priority::read(CStream& s) {
    if (s.read_int() != kPriorityCode) return false;
    const int32_t n = ds_read_count(s, 2 * kMinValueBytes);
    m_priorities = ds_read_values(s, n);
    m_values = ds_read_values(s, n);
    rebuild_index();
    return true;
}
