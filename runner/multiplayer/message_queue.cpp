/*
 * Keeps received messages in a vector with a read position before which every record is taken.
 * take and count start at that position; take marks the first matching record and moves the
 * position past any leading taken records, emptying the vector once all are. Records taken out of
 * order stay in place until clear, or an add at capacity, erases every taken record.
 */
#include "runner/multiplayer/message_queue.h"

#include <algorithm>
#include <cstddef>

namespace {

bool matches(const RMessageRecord& r, int32_t from) {
    return !r.taken && (from == 0 || r.from == from);
}

} // namespace

bool MessageQueue::add(RMessageRecord record) {
    if (m_records.size() >= kMessageQueueCapacity) compact();
    if (m_records.size() >= kMessageQueueCapacity) {
        ++m_dropped;
        return false;
    }
    record.taken = false;
    m_records.push_back(std::move(record));
    return true;
}

bool MessageQueue::take(int32_t from, RMessageRecord& out) {
    for (size_t i = m_read; i < m_records.size(); ++i) {
        if (!matches(m_records[i], from)) continue;
        m_records[i].taken = true;
        // The moved-from record keeps its taken flag, so later scans skip it and compaction erases
        // it.
        out = std::move(m_records[i]);
        skip_taken();
        return true;
    }
    return false;
}

int MessageQueue::count(int32_t from) const {
    return static_cast<int>(std::count_if(m_records.begin() + static_cast<std::ptrdiff_t>(m_read),
                                          m_records.end(),
                                          [from](const auto& r) { return matches(r, from); }));
}

void MessageQueue::clear(int32_t from) {
    for (size_t i = m_read; i < m_records.size(); ++i)
        if (matches(m_records[i], from)) m_records[i].taken = true;
    compact();
}

void MessageQueue::reset() {
    m_records.clear();
    m_read = 0;
    m_dropped = 0;
}

void MessageQueue::compact() {
    std::erase_if(m_records, [](const RMessageRecord& r) { return r.taken; });
    // No taken record survives the erase, so reading restarts at the front.
    m_read = 0;
}

// Moves the read position past the leading taken records; once everything is taken the
// storage is emptied, so that a queue read as fast as it fills never needs a compaction.
void MessageQueue::skip_taken() {
    while (m_read < m_records.size() && m_records[m_read].taken)
        ++m_read;
    if (m_read == m_records.size()) {
        m_records.clear();
        m_read = 0;
    }
}
