/*
 * Keeps the stack in a vector with the top last; pop on an empty stack gives an empty value, and
 * the encoding uses the shared sequence format under kStackCode.
 */
#include "runner/datastructures/ds_stack.h"

#include "runner/datastructures/ds_encoding.h"

RValue CDS_Stack::pop() {
    if (m_items.empty()) return RValue();
    RValue v = std::move(m_items.back());
    m_items.pop_back();
    return v;
}

void CDS_Stack::write(CStream& s) const {
    ds_write_sequence(s, kStackCode, m_items);
}

bool CDS_Stack::read(CStream& s) {
    return ds_read_sequence(s, kStackCode, m_items);
}
