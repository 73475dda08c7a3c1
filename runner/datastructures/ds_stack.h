#pragma once
// The stack: values taken back last in, first out.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstdint>
#include <vector>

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
