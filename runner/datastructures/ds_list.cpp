#include "runner/datastructures/ds_list.h"

#include "runner/datastructures/ds_compare.h"
#include "runner/datastructures/ds_encoding.h"
#include "runner/script/random.h"

#include <algorithm>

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

const RValue& CDS_List::find_value(int32_t pos) const {
    static const RValue zero;
    return pos >= 0 && pos < size() ? m_items[size_t(pos)] : zero;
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
        consistent =
            !ds_exact_less(sorted[i - 1], sorted[i]) || ds_compare(sorted[i - 1], sorted[i]) < 0;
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
    ds_write_sequence(s, kListCode, m_items);
}

bool CDS_List::read(CStream& s) {
    return ds_read_sequence(s, kListCode, m_items);
}
