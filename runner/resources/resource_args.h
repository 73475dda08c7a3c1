#pragma once
// Argument readers shared by the sprite and background function tables: every built-in has the
// one handler shape of the registry, and these turn its argument values into C++ values.
#include "runner/script/instance.h"
#include "runner/script/value.h"

#include <algorithm>
#include <cmath>
#include <string>

#define RESOURCE_HANDLER [](CInstance * self, CInstance*, int, RValue& result, RValue* args)

namespace resource_args {

inline int int_arg(const RValue* args, int i) {
    return round_to_int(args[i].real());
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
// File names of games may use either separator.
inline std::string file_arg(const RValue* args, int i) {
    std::string name = args[i].str();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The sub-image a drawing call asks for: a negative one means the calling instance's current
// image index, rounded down (0 without an instance).
inline int subimage_arg(const CInstance* self, const RValue* args, int i) {
    int sub = int_arg(args, i);
    if (sub >= 0) return sub;
    if (!self) return 0;
    double f = std::floor(self->m_image_index);
    if (!(f > -2147483648.0)) return f != f ? 0 : INT32_MIN;
    return f > 2147483647.0 ? INT32_MAX : int(f);
}

} // namespace resource_args
