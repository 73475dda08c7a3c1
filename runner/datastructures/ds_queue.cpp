/*
 * Keeps the queue in a vector with head and tail indices. Enqueue writes at the tail and grows the
 * array by kGrowStep when it is full; dequeue reads at the head and at times shifts the live range
 * to the front. write and read carry tail, head and capacity in that order.
 */
#include "runner/datastructures/ds_queue.h"

#include "runner/datastructures/ds_encoding.h"

#include <algorithm>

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
        // Runs once more than 16 slots are spent and they outnumber half the tail: with head 17
        // and tail 30, the 13 live values move to slots 0..12.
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
    ds_write_values(s, m_items);
}

bool CDS_Queue::read(CStream& s) {
    if (s.read_int() != kQueueCode) return false;
    m_tail = s.read_int();
    m_head = s.read_int();
    const int32_t capacity = ds_read_count(s, kMinValueBytes);
    if (m_head < 0 || m_head > m_tail || m_tail > capacity) throw StreamError("queue out of range");
    m_items = ds_read_values(s, capacity);
    return true;
}
