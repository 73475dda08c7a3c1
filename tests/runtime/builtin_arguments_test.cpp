// Whole-number arguments of the runtime's functions: rounded and clamped to 32 bits, NaN read
// as 0. A huge, hugely negative or NaN argument must act as its clamped value, never as
// whatever an unchecked conversion to int happens to give.
#include "runner/resources/room_list.h"
#include "tests/runtime/event_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace runtime_test {
namespace {

class runtime_builtin_arguments : public World {
  protected:
    void TearDown() override {
        room_list_clear();
        World::TearDown();
    }

    // Calls the function with argument `at` set to `value` (the others 0).
    double call(const char* function, int argc, int at, double value) {
        RValue args[kMaxArguments];
        for (int i = 0; i < argc; ++i)
            args[i] = RValue(i == at ? value : 0.0);
        RValue result;
        function_entry(function_index(function)).handler(nullptr, nullptr, argc, result, args);
        return result.real();
    }
};

TEST_F(runtime_builtin_arguments, OutOfRangeWholeNumbersActAsTheirClampedValue) {
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    // Object 0 has an instance, and an instance has the largest id: a NaN read as anything
    // but 0, or 1e10 read as anything but the largest int, finds something else.
    const int object = add_object();
    instance_append(object, 0, 0);
    last_instance_id() = std::numeric_limits<int32_t>::max() - 1;
    instance_append(object, 0, 0);
    room_list_clear();
    room_add();
    room_add();

    struct Case {
        const char* function;
        int argc;
        int whole; // the argument under test
    };
    const Case cases[] = {
        {"instance_exists", 1, 0}, {"instance_number", 1, 0}, {"instance_find", 2, 0},
        {"room_next", 1, 0},       {"room_previous", 1, 0},
    };
    const struct {
        double given, clamped;
    } values[] = {{std::nan(""), 0}, {1e10, kMax}, {-1e10, kMin}};
    for (const Case& c : cases)
        for (const auto& v : values)
            EXPECT_EQ(call(c.function, c.argc, c.whole, v.given),
                      call(c.function, c.argc, c.whole, v.clamped))
                << c.function << "(" << v.given << ")";
}

} // namespace
} // namespace runtime_test
