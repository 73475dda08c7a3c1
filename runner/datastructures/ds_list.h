#pragma once
// The list: values by position, with search, sort and shuffle.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstdint>
#include <vector>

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
