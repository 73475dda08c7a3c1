#pragma once
// Time lines: moments, each a step number with the actions an instance performs when its time
// line reaches that step. The moments are kept in increasing order of step.
#include "runner/resources/event_kinds.h"
#include "runner/resources/slot_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStream;

constexpr int32_t kTimeLineRecordVersion = 500;
constexpr int32_t kTimeLineListVersion = 500;

// The event is held by pointer so that inserting a moment never moves the actions of another,
// which may be running.
struct RMoment {
    int32_t step = 0;
    std::unique_ptr<CEvent> event = std::make_unique<CEvent>();
};

class CTimeLine {
  public:
    // Reads the record (version 500); false for a bad record, also for steps out of order.
    bool read(CStream& stream);
    void write(CStream& stream) const;

    int moment_count() const { return int(m_moments.size()); }
    // The event of the i-th moment; null outside 0..count - 1.
    CEvent* moment_event(int i);
    // The step of the i-th moment; 0 outside.
    int32_t moment_step(int i) const;
    // The position of the moment at exactly this step, or -1.
    int position_of_step(int32_t step) const;
    // The position of the first moment whose step is at least t; the count when there is none.
    // The runtime performs the moments from first_moment_from(old) up to first_moment_from(new).
    int first_moment_from(double t) const;
    // Inserts an empty moment at its sorted place unless one has this step; returns its position.
    int add_moment(int32_t step);
    // Removes the moment at this step, if any, with its actions (freed once no action list
    // runs).
    void clear_moment(int32_t step);

    // Compiles the actions of every moment in order, with the error context naming time line
    // index and the moment's step; false after the first failure (already reported).
    bool compile(int index);

  private:
    std::vector<RMoment> m_moments;
};

// The time line list's part of the slot list (see slot_list.h).
template <> struct ResourceKind<CTimeLine> {
    static constexpr int32_t kListVersion = kTimeLineListVersion;
    static constexpr const char* kNewName = "__newtimeline";
    static constexpr bool kKeepsTrailingSlots = false;
};

// --- the time line list: one time line and one name per slot ---
int timeline_count();
bool timeline_exists(int index);
CTimeLine* timeline_get(int index);   // null when the slot holds no time line
std::string timeline_name(int index); // "<undefined>" when absent
int find_timeline(std::string_view name);
void timeline_set(int index, std::unique_ptr<CTimeLine> timeline, std::string name);
// Appends a time line named "__newtimeline" + its index; returns the index.
int timeline_append_new(std::unique_ptr<CTimeLine> timeline);
void timeline_list_clear();

bool read_timeline_list(CStream& stream);
void write_timeline_list(CStream& stream);
void install_timeline_loader();
// Compiles the actions of every time line in index order; false after the first failure.
bool compile_timelines();

// timeline_* functions of the scripting language (builtins_time_lines.cpp).
void register_timeline_functions();
