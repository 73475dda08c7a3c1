#include "runner/resources/time_line.h"

#include "runner/loading/game_data.h"
#include "runner/loading/stream.h"
#include "runner/resources/slot_list.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// The record

bool CTimeLine::read(CStream& s) {
    if (s.read_int() != kTimeLineRecordVersion) return false;
    const int32_t count = s.read_int();
    // A moment takes at least its step and its event version.
    if (count < 0 || size_t(count) > s.remaining() / 8) return false;
    m_moments.clear();
    m_moments.resize(size_t(count));
    for (size_t i = 0; i < m_moments.size(); ++i) {
        m_moments[i].step = s.read_int();
        // Lookups rely on the order; the tool never stores steps out of order or twice.
        if (i > 0 && m_moments[i].step <= m_moments[i - 1].step) return false;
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
    while (i < moment_count() && !(m_moments[size_t(i)].step >= t))
        ++i;
    return i;
}

int CTimeLine::add_moment(int32_t step) {
    if (const int existing = position_of_step(step); existing >= 0) return existing;
    const int at = first_moment_from(step);
    RMoment moment;
    moment.step = step;
    m_moments.insert(m_moments.begin() + at, std::move(moment));
    return at;
}

void CTimeLine::clear_moment(int32_t step) {
    const int at = position_of_step(step);
    if (at < 0) return;
    free_when_no_actions_run(std::move(m_moments[size_t(at)].event));
    m_moments.erase(m_moments.begin() + at);
}

bool CTimeLine::compile(int index) {
    for (RMoment& m : m_moments) {
        for (size_t a = 0; a < m.event->actions.size(); ++a) {
            event_context() = REventContext{index, kTimeLineEventType, m.step, int32_t(a)};
            if (!m.event->actions[a].compile()) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The time line list

namespace {

CResourceList<CTimeLine> g_timelines;

} // namespace

int timeline_count() {
    return g_timelines.count();
}
bool timeline_exists(int index) {
    return g_timelines.exists(index);
}
CTimeLine* timeline_get(int index) {
    return g_timelines.get(index);
}
std::string timeline_name(int index) {
    return g_timelines.name(index);
}
int find_timeline(std::string_view name) {
    return g_timelines.find(name);
}

void timeline_set(int index, std::unique_ptr<CTimeLine> timeline, std::string name) {
    if (index >= 0) g_timelines.set(index, std::move(timeline), std::move(name));
}

int timeline_append_new(std::unique_ptr<CTimeLine> timeline) {
    const int index = g_timelines.count();
    return g_timelines.append(std::move(timeline), "__newtimeline" + std::to_string(index));
}

void timeline_list_clear() {
    g_timelines.clear();
}

bool read_timeline_list(CStream& s) {
    timeline_list_clear();
    return read_resource_list(s, kTimeLineListVersion,
                              [](CStream& record, int32_t index, std::string name) {
                                  auto timeline = std::make_unique<CTimeLine>();
                                  if (!timeline->read(record)) return false;
                                  g_timelines.set(index, std::move(timeline), std::move(name));
                                  return true;
                              });
}

void write_timeline_list(CStream& s) {
    s.write_int(kTimeLineListVersion);
    s.write_int(timeline_count());
    for (int i = 0; i < timeline_count(); ++i) {
        const CTimeLine* timeline = timeline_get(i);
        s.write_bool(timeline != nullptr);
        if (!timeline) continue;
        s.write_string(timeline_name(i));
        timeline->write(s);
    }
}

void install_timeline_loader() {
    set_step_reader(LoadStep::time_lines, read_timeline_list);
}

bool compile_timelines() {
    for (int i = 0; i < timeline_count(); ++i)
        if (CTimeLine* timeline = timeline_get(i); timeline && !timeline->compile(i)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Functions of the scripting language

namespace {

int int_arg(const RValue* args, int i) {
    return round_to_int(args[i].real());
}

#define HANDLER [](CInstance*, CInstance*, int, RValue& result, RValue* args)

// Appends a code action to the moment at step (made when missing) and compiles it at once.
void moment_add(int index, int32_t step, const std::string& code) {
    CTimeLine* timeline = timeline_get(index);
    if (!timeline) return;
    CEvent& event = *timeline->moment_event(timeline->add_moment(step));
    event.actions.push_back(CAction::code_action(code));
    const REventContext saved = event_context();
    event_context() =
        REventContext{index, kTimeLineEventType, step, int32_t(event.actions.size() - 1)};
    event.actions.back().compile();
    event_context() = saved;
}

const RFunctionEntry kTimeLineFunctions[] = {
    {"timeline_exists", HANDLER{result.set_real(timeline_exists(int_arg(args, 0)) ? 1 : 0);
} // namespace
, 1
}
, {"timeline_get_name", HANDLER{result.set_string(timeline_name(int_arg(args, 0)));
}
, 1
}
, {"timeline_name", HANDLER{result.set_string(timeline_name(int_arg(args, 0)));
}
, 1
}
, {"timeline_add", HANDLER{result.set_real(timeline_append_new(std::make_unique<CTimeLine>()));
}
, 0
}
, {"timeline_delete", HANDLER{const int index = int_arg(args, 0);
if (!timeline_exists(index)) {
    action_error("Trying to delete non-existing timeline.", false);
    return;
}
free_when_no_actions_run(g_timelines.take(index)); // its moment may be running
result.set_real(1);
}
, 1
}
, {"timeline_moment_add", HANDLER{moment_add(int_arg(args, 0), int_arg(args, 1), args[2].str());
}
, 3
}
, {"timeline_moment_clear", HANDLER{if (CTimeLine* timeline = timeline_get(int_arg(args, 0)))
                                        timeline->clear_moment(int_arg(args, 1));
}
, 2
}
,
}
;

#undef HANDLER

} // namespace

void register_timeline_functions() {
    register_functions(kTimeLineFunctions);
}
