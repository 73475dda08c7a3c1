/*
 * Writes and reads single values and counted runs of them. Every value is written as its kind,
 * then its real, then its string, whatever its kind, so a real also carries its string field.
 */
#include "runner/datastructures/ds_encoding.h"

void ds_write_value(CStream& s, const RValue& v) {
    s.write_int(v.kind());
    s.write_real(v.real());
    s.write_string(v.str());
}

RValue ds_read_value(CStream& s) {
    const int32_t kind = s.read_int();
    // Any other kind word marks a damaged stream, and reading stops before the value's remaining
    // bytes.
    if (kind != RValue::kReal && kind != RValue::kString) throw StreamError("unknown value kind");
    const double real = s.read_real();
    RValue v;
    v.set_raw(RValue::Kind(kind), real, s.read_string());
    return v;
}

int32_t ds_read_count(CStream& s, size_t bytes_each) {
    const int32_t n = s.read_int();
    // Dividing the remaining bytes cannot overflow, where multiplying n by bytes_each could; with
    // 32 bytes left at 16 each, any n above 2 is refused.
    if (n < 0 || size_t(n) > s.remaining() / bytes_each) throw StreamError("impossible count");
    return n;
}

std::vector<RValue> ds_read_values(CStream& s, int32_t n) {
    std::vector<RValue> values;
    values.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        values.push_back(ds_read_value(s));
    return values;
}

void ds_write_values(CStream& s, const std::vector<RValue>& values) {
    for (const RValue& v : values)
        ds_write_value(s, v);
}

void ds_write_sequence(CStream& s, int32_t code, const std::vector<RValue>& values) {
    s.write_int(code);
    s.write_int(int32_t(values.size()));
    ds_write_values(s, values);
}

bool ds_read_sequence(CStream& s, int32_t code, std::vector<RValue>& values) {
    if (s.read_int() != code) return false;
    values = ds_read_values(s, ds_read_count(s, kMinValueBytes));
    return true;
}
