#pragma once
// The queue: values taken back first in, first out, kept in an array that grows in steps.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstdint>
#include <vector>

// The array grows this many elements at a time; its capacity shows in the encoding, which
// writes the whole array.
constexpr int32_t kGrowStep = 16;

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
