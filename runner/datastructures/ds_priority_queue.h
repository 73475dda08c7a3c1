#pragma once
// The priority queue: values with priorities, searched for the smallest and greatest.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include "runner/datastructures/ds_compare.h"
#include <cstdint>

#include <set>
#include <vector>

// Entries in storage order (adding appends; removing moves the last entry into the hole), plus
// an index ordered by priority that answers the min and max searches quickly.
class CDS_Priority {
  public:
    CDS_Priority() = default;
    CDS_Priority(const CDS_Priority& other) { *this = other; }
    CDS_Priority& operator=(const CDS_Priority& other);
    CDS_Priority(CDS_Priority&& other) noexcept { *this = std::move(other); }
    CDS_Priority& operator=(CDS_Priority&& other) noexcept;

    int32_t size() const { return int32_t(m_values.size()); }
    void clear();
    void add(const RValue& value, const RValue& priority);
    void change_priority(const RValue& value, const RValue& priority);
    RValue find_priority(const RValue& value) const;
    void delete_value(const RValue& value);
    // Index of the entry with the smallest (greatest) priority, -1 when empty.
    int32_t find_min() const;
    int32_t find_max() const;
    const RValue& value(int32_t i) const { return m_values[size_t(i)]; }
    void remove(int32_t i);
    void write(CStream& s) const;
    bool read(CStream& s);

  private:
    int32_t find_value(const RValue& value) const;
    int32_t walk(int sign) const;
    void rebuild_index();

    // Orders entry indexes by exact priority, then by index; a probe may stand in for an entry.
    struct Probe {
        const RValue* priority;
        int32_t index;
    };
    struct ByPriority {
        using is_transparent = void;
        const CDS_Priority* owner;
        Probe probe(int32_t i) const { return {&owner->m_priorities[size_t(i)], i}; }
        Probe probe(const Probe& p) const { return p; }
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            const Probe pa = probe(a), pb = probe(b);
            if (ds_exact_less(*pa.priority, *pb.priority)) return true;
            if (ds_exact_less(*pb.priority, *pa.priority)) return false;
            return pa.index < pb.index;
        }
    };

    std::vector<RValue> m_values;
    std::vector<RValue> m_priorities;
    std::set<int32_t, ByPriority> m_index{ByPriority{this}};
};
