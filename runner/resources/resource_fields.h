#pragma once
// The getter shape the resource function tables share: a field of the resource that argument 0
// names, or -1 when there is no such resource (games test for -1 rather than for existence).
#include "runner/script/builtin_args.h"
#include "runner/script/value.h"

#include <functional>

// field: a data member pointer, a member function pointer or a callable taking the resource.
template <typename Resource, typename Field>
void get_field(RValue& result, const Resource* resource, Field field) {
    result.set_real(resource ? double(std::invoke(field, *resource)) : -1.0);
}

// A table entry name(index) that answers the field of the resource get(index) finds.
#define FIELD_GETTER(name, get, field)                                                             \
    {                                                                                              \
        name, [](HANDLER_PARAMETERS) { get_field(result, get(int_arg(args, 0)), field); }, 1       \
    }
