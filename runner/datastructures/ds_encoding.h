#pragma once
// The stream layout the data structures share: each kind's first word, and how a value, a list
// of values and a count are written and read.
//
// Reading an encoding: read() of each kind throws StreamError when the stream ends early or
// holds a count that cannot be right, and returns false when the first word is not the kind's
// code. Callers read into a fresh structure and keep it only on success, so a bad string
// changes nothing.
#include "runner/loading/stream.h"
#include "runner/script/value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// First word of each kind's encoding.
constexpr int32_t kStackCode = 101;
constexpr int32_t kQueueCode = 201;
constexpr int32_t kListCode = 301;
constexpr int32_t kMapCode = 401;
constexpr int32_t kPriorityCode = 501;
constexpr int32_t kGridCode = 601;

// The smallest encoded value: kind, real and an empty string's length.
constexpr size_t kMinValueBytes = 4 + 8 + 4;

void ds_write_value(CStream& s, const RValue& v);
RValue ds_read_value(CStream& s);
void ds_write_values(CStream& s, const std::vector<RValue>& values);
std::vector<RValue> ds_read_values(CStream& s, int32_t n);
// A count that the rest of the stream can actually hold, at bytes_each per element; anything
// else is a damaged string.
int32_t ds_read_count(CStream& s, size_t bytes_each);

// The layout of a stack and a list: the code, the count and the values in order. Reading
// returns false, with values unchanged, when the code is another kind's.
void ds_write_sequence(CStream& s, int32_t code, const std::vector<RValue>& values);
bool ds_read_sequence(CStream& s, int32_t code, std::vector<RValue>& values);
