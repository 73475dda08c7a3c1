#pragma once
// What every built-in function table shares: the handler's parameter list and the readers that
// turn its argument values into C++ values. Every table of every subsystem uses these, so that
// one rule (rounding, clamping, the boolean threshold) holds for all built-in functions.
//
//   void f_random(HANDLER_PARAMETERS) { result.set_real(real_arg(args, 0) * ...); }
//   {"sprite_exists", [](HANDLER_PARAMETERS) { ... }, 1},
#include "runner/script/value.h"

#include <algorithm>
#include <cstdint>
#include <string>

class CInstance;

// The registry's handler shape (FunctionHandler); most handlers use only some parameters.
#define HANDLER_PARAMETERS                                                                         \
    [[maybe_unused]] CInstance *self, [[maybe_unused]] CInstance *other,                           \
        [[maybe_unused]] int argc, [[maybe_unused]] RValue &result, [[maybe_unused]] RValue *args

// A whole number: rounded half to even and clamped to 32 bits; NaN gives 0.
inline int int_arg(const RValue* args, int i) {
    return round_to_int(args[i].real());
}
// The same, clamped to 64 bits: for counts and seeds that may exceed 32 bits.
inline int64_t int64_arg(const RValue* args, int i) {
    return round_to_int64(args[i].real());
}
inline double real_arg(const RValue* args, int i) {
    return args[i].real();
}
// The usual boolean: true from 0.5 on.
inline bool bool_arg(const RValue* args, int i) {
    return args[i].real() >= 0.5;
}
// The stricter boolean of a few functions: true only above 0.5.
inline bool above_half(const RValue* args, int i) {
    return args[i].real() > 0.5;
}
inline std::string string_arg(const RValue* args, int i) {
    return args[i].str();
}
// The argument's text without a copy; valid while the argument is not changed.
inline const std::string& text_arg(const RValue* args, int i) {
    return args[i].str();
}
// A file name: games written for Windows separate folders with "\"; both separators work.
inline std::string file_arg(const RValue* args, int i) {
    std::string name = args[i].str();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}
// A real result of a yes/no answer.
inline void set_bool(RValue& result, bool b) {
    result.set_real(b ? 1 : 0);
}
