/*
 * Reads, writes and edits the moments of one time line, and forwards the time line list functions
 * to the slot list in the shared resource state. A record is a version word and a count, then a
 * step and an event for each moment. read refuses steps that do not strictly increase, and
 * add_moment inserts at the sorted place, so first_moment_from can find the runtime's window of
 * moments with one forward scan. A removed moment's event goes to free_when_no_actions_run instead
 * of being destroyed on the spot.
 */
#include "runner/resources/time_line.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/resources_state.h"
#include "runner/script/error_reporting.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// The record

bool CTimeLine::read(CStream& s) {
    if (s.read_int() != kTimeLineRecordVersion) return false;
    // With 80 bytes left, at most 10 moments can fit, so a count of 11 is refused before any
    // memory is reserved.
    const int32_t count = s.read_int();
    // A moment takes at least its step and its event version.
    if (count < 0 || size_t(count) > s.remaining() / 8) return false;
    // The previous moments are dropped only once the version and count checks have passed.
    m_moments.clear();
    m_moments.resize(size_t(count));
    for (size_t i = 0; i < m_moments.size(); ++i) {
        m_moments[i].step = s.read_int();
        // Lookups rely on the order; the tool never stores steps out of order or twice.
        if (i > 0 && m_moments[i].step <= m_moments[i - 1].step) return false;
        // The RMoment default already made an empty event, so read_event fills that object in
        // place.
        read_event(s, *m_moments[i].event);
    }
    return true;
}

void CTimeLine::write(CStream& s) const {
    s.write_int(kTimeLineRecordVersion);
    s.write_int(moment_count());
    for (const RMoment& m : m_moments) {
        s.write_int(m.step);
        write_event(s, *m.event);
    }
}

// ---------------------------------------------------------------------------------------------
// Moments

CEvent* CTimeLine::moment_event(int i) {
    return i >= 0 && i < moment_count() ? m_moments[size_t(i)].event.get() : nullptr;
}

int32_t CTimeLine::moment_step(int i) const {
    return i >= 0 && i < moment_count() ? m_moments[size_t(i)].step : 0;
}

int CTimeLine::position_of_step(int32_t step) const {
    for (int i = 0; i < moment_count(); ++i)
        if (m_moments[size_t(i)].step == step) return i;
    return -1;
}

int CTimeLine::first_moment_from(double t) const {
    int i = 0;
    // Written as !(step >= t) so that a NaN t matches no moment and the count is returned. With
    // steps 0, 10 and 20, a t of 10.5 stops at position 2.
    while (i < moment_count() && !(m_moments[size_t(i)].step >= t))
        ++i;
    return i;
}

int CTimeLine::add_moment(int32_t step) {
    // An existing step returns its own position, so adding the same step twice leaves one moment.
    if (const int existing = position_of_step(step); existing >= 0) return existing;
    // With steps 5 and 15, adding 10 gives position 1, which keeps the list sorted.
    const int at = first_moment_from(step);
    RMoment moment;
    moment.step = step;
    m_moments.insert(m_moments.begin() + at, std::move(moment));
    return at;
}

void CTimeLine::clear_moment(int32_t step) {
    const int at = position_of_step(step);
    if (at < 0) return;
    // The event is moved out before erase destroys the slot, so an action list still running on it
    // keeps valid actions until it finishes.
    free_when_no_actions_run(std::move(m_moments[size_t(at)].event));
    m_moments.erase(m_moments.begin() + at);
}

bool CTimeLine::compile(int index) {
    for (RMoment& m : m_moments) {
        for (size_t a = 0; a < m.event->actions.size(); ++a) {
            // The context is set before each action's compile, so a failure is reported with the
            // time line index, the step and the action number.
            event_context() = REventContext{index, kTimeLineEventType, m.step, int32_t(a)};
            if (!m.event->actions[a].compile()) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The time line list

int timeline_count() {
    return resources_state().time_lines.count();
}
bool timeline_exists(int index) {
    return resources_state().time_lines.exists(index);
}
CTimeLine* timeline_get(int index) {
    return resources_state().time_lines.get(index);
}
std::string timeline_name(int index) {
    return resources_state().time_lines.name(index);
}
int find_timeline(std::string_view name) {
    return resources_state().time_lines.find(name);
}

void timeline_set(int index, std::unique_ptr<CTimeLine> timeline, std::string name) {
    resources_state().time_lines.set(index, std::move(timeline), std::move(name));
}

int timeline_append_new(std::unique_ptr<CTimeLine> timeline) {
    return resources_state().time_lines.append_new(std::move(timeline));
}

void timeline_list_clear() {
    resources_state().time_lines.clear();
}

bool read_timeline_list(CStream& s) {
    return resources_state().time_lines.read(s);
}

void write_timeline_list(CStream& s) {
    resources_state().time_lines.write(s);
}

void install_timeline_loader() {
    set_step_reader(LoadStep::time_lines, read_timeline_list);
}

bool compile_timelines() {
    // The slot index goes to compile for the error context, and a false result ends the walk.
    return resources_state().time_lines.each(
        [](int index, CTimeLine& timeline) { return timeline.compile(index); });
}
