#include "runner/script/executor.h"

#include "runner/script/argument_variables.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"
#include "runner/script/instance_lists.h"
#include "runner/script/operators.h"
#include "runner/script/register_code.h"
#include "runner/script/script_state.h"
#include "runner/script/variables.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Where the main thread's stack starts: recorded by the dynamic loader at start-up.
extern "C" void* __libc_stack_end;

namespace {

// ---------------------------------------------------------------------------------------------
// Limits

// Calls nest through the C++ stack (a script call runs the callee's code inside the caller's
// executor loop). Rather than guess a depth, every call checks how much stack is left and fails
// cleanly while a reserve remains for the deepest code a single code object may run.
//
// The main thread's stack grows on demand up to the stack size limit from where the process
// started; asking the thread library for its bounds would read the memory map, which costs more
// than a short script. Other threads have fixed stacks whose bounds the library knows.
uintptr_t compute_stack_limit() {
    uintptr_t top = 0;
    size_t size = 0;
    if (gettid() == getpid()) {
        constexpr size_t kUnlimitedAssumed = size_t(8) << 20;
        rlimit limit{};
        size = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<size_t>(limit.rlim_cur)
                   : kUnlimitedAssumed;
        // The start of the process's stack (the loader's record) or, failing that, this
        // frame: what callers above it use stays inside the reserve.
        top = std::max(reinterpret_cast<uintptr_t>(__libc_stack_end),
                       reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    } else {
        pthread_attr_t attr;
        void* base = nullptr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
        pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
        top = reinterpret_cast<uintptr_t>(base) + size;
    }
    const size_t reserve = std::max<size_t>(size / 4, size_t(1) << 20);
    if (size <= reserve || top < size) return 0;
    return top - size + reserve;
}

// Constant-initialised, so reading it costs no per-thread set-up check on every call. Computed
// by the entry points of the executor on their thread's first use (until then no frame is
// below the limit 0), so that a call checks it with one comparison.
constinit thread_local uintptr_t t_stack_limit = 0;
constinit thread_local bool t_stack_limit_known = false;

void know_stack_limit() {
    if (t_stack_limit_known) [[likely]]
        return;
    t_stack_limit = compute_stack_limit();
    t_stack_limit_known = true;
}

[[gnu::always_inline]] inline bool stack_exhausted() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < t_stack_limit;
}

// ---------------------------------------------------------------------------------------------
// Execution context

struct Context {
    CInstance* self;
    CInstance* other;
    CCode* code;
    RValue* result;
    RVariable* locals; // one per local slot of the code object; id -1 until first written
    std::unique_ptr<CVariableList> extra_locals; // locals reached through a computed target
};

// One running `with` statement: the self and other to return to and where the visit is.
struct WithState {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    int target = 0;
    bool single = false;
    size_t next = 0;
    size_t count = 0;
};

// The frame of one execution: its registers, then its locals, then its `with` states, in one
// window of a stack of 16-byte slots kept across executions in chunks that never move (running
// frames point into them). Every free slot is a value without text, so the registers need no
// building (the compiler writes every register before reading it); the locals are built as
// not yet written when the window opens. Closing it lets go of the text the registers hold and
// of what the locals hold, and zeroes the slots the locals and `with` states took.
// Process-wide like the script arguments: scripts run on one thread. Scratch memory rather than
// state: between executions it holds nothing to let go of, so there is nothing here for
// ScriptState::reset() to undo.
class FrameWindow {
  public:
    [[gnu::always_inline]] explicit FrameWindow(const RRegisterCode& program)
        : m_registers(static_cast<size_t>(program.registers)),
          m_records(static_cast<size_t>(program.locals + program.with_depth)),
          m_locals(static_cast<size_t>(program.locals)) {
        const size_t count = m_registers + m_records * kSlotsPerRecord;
        if (static_cast<size_t>(s_end - s_free) < count) [[unlikely]]
            next_chunk(count);
        m_slots = s_free;
        s_free += count;
        // Slots that held registers hold any real, so every record is built.
        for (size_t i = 0; i < m_locals; ++i) {
            RVariable* v = new (locals() + i) RVariable();
            v->id = -1; // not yet written
            v->value = RValue::unwritten_local();
        }
        if (m_records > m_locals) [[unlikely]]
            open_withs();
    }
    [[gnu::always_inline]] ~FrameWindow() {
        if (RValue::any_holds_text(m_slots, m_registers)) [[unlikely]]
            release_register_text();
        if (m_records) [[unlikely]]
            close_records();
        if (m_outer) [[unlikely]]
            back_to_outer_chunk();
        else
            s_free = m_slots;
    }
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    RValue* registers() { return m_slots; }
    RVariable* locals() { return reinterpret_cast<RVariable*>(m_slots + m_registers); }
    WithState* withs() {
        return reinterpret_cast<WithState*>(m_slots + m_registers + m_locals * kSlotsPerRecord);
    }

  private:
    // Locals and `with` states take three slots each.
    static constexpr size_t kSlotsPerRecord = 3;
    static_assert(sizeof(RVariable) <= kSlotsPerRecord * sizeof(RValue) &&
                  alignof(RVariable) <= alignof(RValue));
    static_assert(sizeof(WithState) <= kSlotsPerRecord * sizeof(RValue) &&
                  alignof(WithState) <= alignof(RValue));
    static_assert(std::is_trivially_destructible_v<WithState>);
    static constexpr size_t kChunkSlots = 8192;
    struct Chunk {
        std::unique_ptr<RValue[]> slots;
        size_t size;
    };
    // Where the frame before this one ends, when this one had to move on to the next chunk.
    struct Outer {
        RValue* free;
        RValue* end;
        size_t chunk;
    };

    [[gnu::noinline]] void release_register_text() {
        for (size_t i = 0; i < m_registers; ++i)
            m_slots[i].reset_real(0);
    }
    [[gnu::noinline]] void open_withs() {
        for (size_t i = 0; i < m_records - m_locals; ++i)
            new (withs() + i) WithState();
    }
    // The records' bytes do not line up with values, so their slots are zeroed.
    void close_records() {
        for (size_t i = 0; i < m_locals; ++i)
            locals()[i].~RVariable();
        std::memset(static_cast<void*>(m_slots + m_registers), 0,
                    m_records * kSlotsPerRecord * sizeof(RValue));
    }
    // Moves on to the chunk after the one in use; chunks past it hold no open frame, so one too
    // small for the count is replaced.
    [[gnu::noinline]] void next_chunk(size_t count) {
        m_outer = std::make_unique<Outer>(Outer{s_free, s_end, s_chunk});
        const size_t next = s_end ? s_chunk + 1 : 0;
        const size_t size = std::max(count, kChunkSlots);
        if (next == s_chunks.size())
            s_chunks.push_back(Chunk{std::make_unique<RValue[]>(size), size});
        else if (s_chunks[next].size < count)
            s_chunks[next] = Chunk{std::make_unique<RValue[]>(size), size};
        s_chunk = next;
        s_free = s_chunks[next].slots.get();
        s_end = s_free + s_chunks[next].size;
    }
    [[gnu::noinline]] void back_to_outer_chunk() {
        s_free = m_outer->free;
        s_end = m_outer->end;
        s_chunk = m_outer->chunk;
    }
    static inline std::vector<Chunk> s_chunks;
    static inline size_t s_chunk = 0;
    static inline RValue* s_free = nullptr;
    static inline RValue* s_end = nullptr;
    RValue* m_slots;
    size_t m_registers;
    size_t m_records; // locals and `with` states
    size_t m_locals;
    std::unique_ptr<Outer> m_outer; // set only when the frame opened a chunk
};

bool fail(Context& c, int position, std::string_view message) {
    c.code->error(position, message);
    return false;
}

// Wiring installed by the runtime, not state.
void (*g_check_in_hook)() = nullptr;

// Out of line and cold: the loop turn only tests the attention word.
[[gnu::noinline, gnu::cold]] bool needs_attention(Context& c, int position) {
    std::atomic<int>& request = script_state().interrupt.value;
    if ((request.fetch_and(~kCheckIn) & kCheckIn) && g_check_in_hook) g_check_in_hook();
    if (request.load() & kStopGame) {
        end_stopped_game();
        return !fail(c, position, kGameStoppedMessage);
    }
    StepBudget& budget = script_state().step_budget;
    if (!budget.active) return false;
    if (budget.steps_left > 0) {
        --budget.steps_left;
        return false;
    }
    return !fail(c, position, "Step budget exhausted.");
}

bool out_of_steps(Context& c, int position) {
    if (script_state().interrupt.value.load(std::memory_order_relaxed) == kNoInterrupt) [[likely]]
        return false;
    return needs_attention(c, position);
}

// ---------------------------------------------------------------------------------------------
// Variables

// The execution's local with this id; created when `create` is set. A node with a fixed
// local target names its slot; a computed target reaching the locals looks the id up.
RVariable* local_variable(Context& c, const RToken* n, bool create) {
    const int id = n->code;
    const int slot = n->access == VA_LOCAL ? n->slot : c.code->local_slot_of(id);
    if (slot >= 0) {
        RVariable& v = c.locals[slot];
        if (v.id < 0) {
            if (!create) return nullptr;
            v.id = id;
            v.value = RValue(); // no longer the unwritten mark
        }
        return &v;
    }
    if (!c.extra_locals) {
        if (!create) return nullptr;
        c.extra_locals = std::make_unique<CVariableList>();
    }
    return create ? &c.extra_locals->ensure(id) : c.extra_locals->find(id);
}

// The list behind a target whose variables are plain storage (not a built-in handler and not
// a target of several instances); null otherwise.
[[gnu::always_inline]] inline CVariableList* plain_list(Context& c, int target, int id) {
    if (id < kUserVariableBase && target != kTargetGlobal) return nullptr;
    switch (target) {
    case kTargetUnqualified:
        if (is_declared_global(id)) return &global_variables();
        return &c.self->m_variables;
    case kTargetGlobal:
        return &global_variables();
    case kTargetSelf:
        return &c.self->m_variables;
    case kTargetOther:
        return &c.other->m_variables;
    default:
        return nullptr;
    }
}

const RValue* instance_read(CInstance* inst, int id, int index, RValue& tmp) {
    if (id >= kUserVariableBase) return inst->m_variables.lookup(id, index);
    if (id < 0 || id >= builtin_variable_count()) return nullptr;
    return builtin_variable(id).read(inst, index, tmp) ? &tmp : nullptr;
}

// The stored value by target rules, or null when it cannot be read.
const RValue* read_at(const RToken* n, Context& c, int target, int index, RValue& tmp) {
    const int id = n->code;
    switch (target) {
    case kTargetLocal: {
        const RVariable* v = local_variable(c, n, false);
        return v ? v->element(index) : nullptr;
    }
    case kTargetNoone:
        return nullptr;
    case kTargetUnqualified:
        if (is_declared_global(id)) return global_variables().lookup(id, index);
        return instance_read(c.self, id, index, tmp);
    case kTargetGlobal:
        return global_variables().lookup(id, index);
    case kTargetOther:
        return instance_read(c.other, id, index, tmp);
    case kTargetSelf:
        return instance_read(c.self, id, index, tmp);
    default:
        return target_get(target, id, index, tmp) ? &tmp : nullptr;
    }
}

bool unknown_variable(Context& c, const RToken* n, int index, int position) {
    std::string message = "Unknown variable " + variable_name(n->code);
    if (index != 0) message += " or array index out of bounds";
    return fail(c, position, message);
}

// A miss reads the real 0 when uninitialised variables are 0, else it is an error.
const RValue* read_missing(Context& c, const RToken* n, int index, int position, RValue& tmp) {
    if (uninitialised_variables_are_zero()) {
        tmp = RValue();
        return &tmp;
    }
    unknown_variable(c, n, index, position);
    return nullptr;
}

// Reads a variable at a known target and index: a pointer to the stored value when it is
// plain storage (valid until something writes a variable), else tmp.
const RValue* read_variable_at(const RToken* n, Context& c, int target, int index, RValue& tmp) {
    const RValue* v;
    if (target == kTargetLocal) {
        const RVariable* local = local_variable(c, n, false);
        v = local ? local->element(index) : nullptr;
    } else if (CVariableList* list = plain_list(c, target, n->code)) {
        const RVariable* found = list->find(n->code, n->hint);
        v = found ? found->element(index) : nullptr;
    } else {
        v = read_at(n, c, target, index, tmp);
    }
    return v ? v : read_missing(c, n, index, n->position, tmp);
}

bool store_at(const RToken* n, Context& c, int target, int index, const RValue& value) {
    const int id = n->code;
    switch (target) {
    case kTargetLocal:
        local_variable(c, n, true)->element_for_write(index) = value;
        return true;
    case kTargetUnqualified:
        if (is_declared_global(id)) {
            global_set(id, index, value);
            return true;
        }
        return instance_set(c.self, id, index, value);
    case kTargetGlobal:
        global_set(id, index, value);
        return true;
    case kTargetOther:
        return instance_set(c.other, id, index, value);
    case kTargetSelf:
        return instance_set(c.self, id, index, value);
    case kTargetNoone:
        return false;
    default:
        return target_set(target, id, index, value);
    }
}

// Applies a compound operator to the stored value in place (unchanged on failure).
bool apply_compound(Context& c, int position, int op, RValue& current, const RValue& value) {
    double d;
    if (current.is_real() && value.is_real() && binary_reals(op, current.real(), value.real(), d)) {
        current.change_real(d);
        return true;
    }
    return binary_operation(*c.code, position, op, current, value);
}

// The store of an assignment whose target, index and value are known: plain storage is
// written in place; a compound operator reads the current value first (a miss reads 0 when
// uninitialised variables are 0). The code's result slot gets the value when asked.
[[gnu::noinline]] bool assign_at(const RToken* a, Context& c, int op, int target, int index,
                                 RValue value, bool write_result) {
    const RToken* n = a->child(0);
    RVariable* local = nullptr;
    CVariableList* list = nullptr;
    if (target == kTargetLocal)
        local = local_variable(c, n, op == 0);
    else
        list = plain_list(c, target, n->code);
    if (local || list) {
        RVariable* v = local ? local : op ? list->find(n->code) : &list->ensure(n->code);
        if (op) {
            const RValue* found = v ? v->element(index) : nullptr;
            if (!found) {
                if (!uninitialised_variables_are_zero())
                    return unknown_variable(c, n, index, a->position);
                if (!v) v = &list->ensure(n->code);
            }
        }
        RValue& dst = v->element_for_write(index);
        if (!op)
            dst = std::move(value);
        else if (!apply_compound(c, a->position, op, dst, value))
            return false;
        if (write_result) *c.result = dst;
        return true;
    }
    if (target == kTargetLocal) { // compound on a local never written
        if (!uninitialised_variables_are_zero()) return unknown_variable(c, n, index, a->position);
        RValue& dst = local_variable(c, n, true)->element_for_write(index);
        if (!apply_compound(c, a->position, op, dst, value)) return false;
        if (write_result) *c.result = dst;
        return true;
    }
    if (op) {
        RValue tmp;
        const RValue* cur = read_at(n, c, target, index, tmp);
        if (!cur && !(cur = read_missing(c, n, index, a->position, tmp))) return false;
        RValue current = *cur;
        if (!apply_compound(c, a->position, op, current, value)) return false;
        value = std::move(current);
    }
    if (!store_at(n, c, target, index, value))
        return fail(c, a->position, "Cannot assign to the variable");
    if (write_result) *c.result = std::move(value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Calls

// Runs code in a frame of its own (the executor loop, below).
bool run_code(CInstance* self, CInstance* other, CCode& code_object, RValue& result);

// Argument slots of calls in progress, a block of sixteen per nesting level, reused so that a
// call neither builds nor destroys sixteen values. Handlers may look past the arguments they
// were given and a script reads the arguments it was not given as 0, so a call sets the slots
// past its own to the real 0; a block remembers how far its slots may hold something else, so
// that calls with as many arguments as the one before set nothing. Between calls no slot holds
// text: a call lets go of the text in the slots it filled and those its callee wrote when it
// ends. Process-wide like the script arguments: scripts run on one thread. Scratch memory
// rather than state: between calls the blocks hold reals only, so there is nothing here for
// ScriptState::reset() to undo.
class ArgumentFrame {
  public:
    // `used`: the slots the caller fills.
    [[gnu::always_inline]] explicit ArgumentFrame(int used) : m_used(used) {
        if (s_depth == s_blocks.size()) [[unlikely]]
            add_block();
        m_block = s_blocks[s_depth++].get();
        for (int i = used; i < m_block->dirty_end; ++i)
            new (&m_block->slots[static_cast<size_t>(i)]) RValue();
    }
    [[gnu::always_inline]] ~ArgumentFrame() {
        RValue* args = m_block->slots.data();
        if (RValue::any_holds_text(args, static_cast<size_t>(m_used))) [[unlikely]]
            release_text(args, m_used);
        m_block->dirty_end = m_used;
        --s_depth;
    }
    ArgumentFrame(const ArgumentFrame&) = delete;
    ArgumentFrame& operator=(const ArgumentFrame&) = delete;
    RValue* args() { return m_block->slots.data(); }
    // Slots below `end` were changed too.
    void also_used(int end) { m_used = std::max(m_used, end); }

  private:
    static_assert(kMaxArguments >= kScriptArgumentCount);
    struct Block {
        std::array<RValue, kMaxArguments> slots;
        int dirty_end = 0; // slots from here on are the real 0
    };
    // Out of line: a new nesting level is rare, and the call path stays short.
    [[gnu::noinline, gnu::cold]] static void add_block() {
        s_blocks.push_back(std::make_unique<Block>());
    }
    // Inline: a call with a string argument takes this path every time.
    static void release_text(RValue* args, int count) {
        for (int i = 0; i < count; ++i)
            args[i].reset_real(0);
    }
    static inline std::vector<std::unique_ptr<Block>> s_blocks;
    static inline size_t s_depth = 0;
    Block* m_block;
    int m_used;
};

// Runs code with the frame's block as argument0..: the block becomes the running arguments
// for the call, so nothing of the caller's is copied aside.
[[gnu::always_inline]] inline bool run_with_arguments(CCode& code, CInstance* self,
                                                      CInstance* other, RValue& result,
                                                      ArgumentFrame& frame) {
    ScriptArguments& arguments = script_state().arguments;
    RValue* const caller = arguments.current;
    const int caller_written = arguments.written_end;
    arguments.current = frame.args();
    arguments.written_end = 0;
    const bool ok = run_code(self, other, code, result);
    // The state may have been replaced during the call (a game restarted or loaded), and with
    // it the record of what the callee wrote: then every slot may be stale.
    frame.also_used(arguments.current == frame.args() ? arguments.written_end
                                                      : kScriptArgumentCount);
    arguments.current = caller;
    arguments.written_end = caller_written;
    return ok;
}

// Moves count values into the frame's block. Its slots are reals without text, which hold
// nothing to let go of, so each value is built over its slot.
void fill_arguments(ArgumentFrame& frame, RValue* values, int count) {
    RValue* args = frame.args();
    for (int i = 0; i < count; ++i)
        new (&args[i]) RValue(std::move(values[i]));
}

// Code with count values given in an array (moved from there) as its arguments.
bool call_code(CCode& code, CInstance* self, CInstance* other, RValue& result, RValue* args,
               int count) {
    ArgumentFrame frame(count);
    fill_arguments(frame, args, count);
    return run_with_arguments(code, self, other, result, frame);
}

[[gnu::noinline, gnu::cold]] bool missing_script() {
    clear_compile_error();
    compile_error("", false, 0, "Trying to execute non-existing script.");
    return false;
}

// The name is looked up only on failure: building it on every call would cost an allocation.
[[gnu::noinline, gnu::cold]] bool failed_in_script(int index) {
    const RScriptHooks& h = script_hooks();
    prefix_compile_error("In script " + (h.name ? h.name(index) : std::string()) + ":\r");
    return false;
}

// Script `index` with its arguments in the frame; the error names the script.
[[gnu::always_inline]] inline bool call_script_with_block(int index, CInstance* self,
                                                          CInstance* other, RValue& result,
                                                          ArgumentFrame& frame) {
    const RScriptHooks& h = script_hooks();
    CCode* code = h.code ? h.code(index) : nullptr;
    if (!code) [[unlikely]]
        return missing_script();
    if (run_with_arguments(*code, self, other, result, frame)) [[likely]]
        return true;
    return failed_in_script(index);
}

bool call_extension(const RToken* n, Context& c, RValue& out, RValue* args, int argc) {
    const RExtensionHooks& h = extension_hooks();
    int index = n->code - kExtensionFunctionBase;
    if (h.secure_mode && h.secure_mode())
        return fail(c, n->position, "In secure mode you cannot use extension packages.");
    if (CCode* code = h.code ? h.code(index) : nullptr) {
        if (call_code(*code, c.self, c.other, out, args, argc)) return true;
        prefix_compile_error("In extension function " + (h.name ? h.name(index) : "") + ":\r");
        return false;
    }
    if (h.call_external) h.call_external(index, argc, args, out);
    return true;
}

// Every call costs a step and checks the stack before it runs.
[[gnu::always_inline]] inline bool call_allowed(Context& c, const RToken* n) {
    if (out_of_steps(c, n->position)) [[unlikely]]
        return false;
    if (stack_exhausted()) [[unlikely]]
        return fail(c, n->position, "Calls nested too deeply.");
    return true;
}

// A built-in function: the handler the compiler looked up, the arguments moved from their
// registers into a fresh block.
bool call_builtin(const RInstruction& i, Context& c, RValue* regs) {
    if (!call_allowed(c, i.node)) return false;
    ArgumentFrame frame(i.aux);
    fill_arguments(frame, regs + i.b, i.aux);
    RValue& out = i.a == kResultSlot ? *c.result : regs[i.a];
    out = RValue();
    i.handler(c.self, c.other, i.aux, out, frame.args());
    return true;
}

// An extension function, its arguments moved from the registers into a fresh array.
[[gnu::noinline]] bool call_extension_function(const RInstruction& i, Context& c, RValue* regs,
                                               RValue& out) {
    ArgumentFrame frame(i.aux);
    fill_arguments(frame, regs + i.b, i.aux);
    if (i.a != kResultSlot) out = RValue();
    return call_extension(i.node, c, out, frame.args(), i.aux);
}

// A script or an extension function. Called as a statement it writes the code's own result
// slot, so a script that writes nothing leaves that as it was. A script's arguments go
// straight from the registers into the block that becomes its arguments.
// Inline in the executor loop, so that a script call passes through one function per level.
[[gnu::always_inline]] inline bool call_code_function(const RInstruction& i, Context& c,
                                                      RValue* regs) {
    if (!call_allowed(c, i.node)) return false;
    const int f = i.node->code;
    RValue& out = i.a == kResultSlot ? *c.result : regs[i.a];
    if (f >= kExtensionFunctionBase) [[unlikely]]
        return call_extension_function(i, c, regs, out);
    ArgumentFrame frame(i.aux);
    fill_arguments(frame, regs + i.b, i.aux);
    if (i.a != kResultSlot) out = RValue();
    return call_script_with_block(f - kScriptFunctionBase, c.self, c.other, out, frame);
}

// ---------------------------------------------------------------------------------------------
// The register frame and the executor loop

// The instances a `with` statement visits for target t, looked up afresh on every turn
// because the body may change the lists.
const std::vector<CInstance*>& with_list(int t) {
    const CInstanceLists& lists = instance_lists();
    return t == kTargetAll ? lists.active : lists.family_of(t);
}

enum class Visit { kNext, kDone, kError };

// Moves a `with` over a list on to its next live instance.
Visit with_advance(Context& c, WithState& w, const RToken* n) {
    while (w.next < w.count) {
        const std::vector<CInstance*>& list = with_list(w.target);
        if (w.next >= list.size()) break;
        CInstance* inst = list[w.next++];
        if (inst->m_destroyed) continue;
        if (out_of_steps(c, n->position)) return Visit::kError;
        c.self = inst;
        c.other = w.self;
        return Visit::kNext;
    }
    return Visit::kDone;
}

// Starts a `with` statement on the target value v.
Visit with_begin(Context& c, WithState& w, const RToken* n, const RValue& v) {
    const RToken* e = n->child(0);
    w.self = c.self;
    w.other = c.other;
    w.single = true;
    if (!v.is_real()) return fail(c, e->position, "Object id expected"), Visit::kError;
    const int t = round_to_int(v.real());
    CInstance* single = nullptr;
    switch (t) {
    case kTargetSelf:
    case kTargetUnqualified:
        single = c.self;
        break;
    case kTargetOther:
        single = c.other;
        break;
    case kTargetNoone:
        return Visit::kDone;
    case kTargetGlobal:
        return fail(c, e->position, "Cannot use global in with statement."), Visit::kError;
    case kTargetLocal:
        return fail(c, e->position, "Cannot use local in with statement."), Visit::kError;
    default:
        if (t >= kFirstInstanceId) {
            single = find_instance(t, true);
            if (!single) return Visit::kDone;
        }
    }
    if (single) {
        c.self = single;
        c.other = w.self;
        return Visit::kNext;
    }
    w.single = false;
    w.target = t;
    w.next = 0;
    w.count = with_list(t).size();
    return with_advance(c, w, n);
}

// Everything one executor loop needs at hand.
struct Machine {
    Context& c;
    RValue* regs;
    WithState* withs;
    // Where the operands of each kind start, less the kind (see make_operand): registers,
    // constants, the value of local slot 0 and the running arguments.
    uintptr_t bases[4];

    void set_base(OperandKind kind, const void* start) {
        bases[kind] = reinterpret_cast<uintptr_t>(start) - static_cast<uintptr_t>(kind);
    }
    // The first row of one local array, found once and kept while no array can have grown: a
    // local's rows change only through this execution's general stores, which forget it. A
    // cache rather than state, so the const handlers may fill it.
    static constexpr int32_t kNoRow = INT32_MIN; // no element instruction has this owner
    mutable int32_t row_owner = kNoRow;          // the element offset of its local
    mutable uint32_t row_size = 0;
    mutable RValue* row_data = nullptr;

    void forget_row() const { row_owner = kNoRow; }

    // The running arguments change only inside a call, which puts them back when it returns;
    // a call that left them elsewhere (the state reset by the game) is followed all the same.
    void reread_arguments() { set_base(kOperandArgument, script_state().arguments.current); }
};

// An operand without a call: a register, a constant, an argument or a local, which may be
// one not yet written (see fetch_or_read).
[[gnu::always_inline]] inline const RValue* fetch(const Machine& m, int32_t x) {
    return reinterpret_cast<const RValue*>(m.bases[x & kOperandKindMask] +
                                           static_cast<uint32_t>(x));
}

// A local operand's value, to be changed in place.
[[gnu::always_inline]] inline RValue& local_value(const Machine& m, int32_t x) {
    return *reinterpret_cast<RValue*>(m.bases[kOperandLocal] + static_cast<uint32_t>(x));
}

// A local not yet written read the general way (an error, or the real 0); n is the operand's
// node.
[[gnu::noinline]] const RValue* read_unwritten(const Machine& m, const RToken* n, RValue& tmp) {
    return read_variable_at(n, m.c, kTargetLocal, 0, tmp);
}

// An operand ready to use: null after an error.
[[gnu::always_inline]] inline const RValue* fetch_or_read(const Machine& m, int32_t x,
                                                          const RToken* n, RValue& tmp) {
    const RValue* v = fetch(m, x);
    return v->is_unwritten_local() ? read_unwritten(m, n, tmp) : v;
}

// The general binary operator: any kinds, its own messages at the right operand's position.
[[gnu::noinline]] bool binary_general(const Machine& m, const RInstruction& i, RValue& out) {
    const RToken* left = i.node->child(0);
    const RToken* right = i.node->child(1);
    RValue tl, tr;
    const RValue* l = fetch_or_read(m, i.b, left, tl);
    if (!l) return false;
    const RValue* r = fetch_or_read(m, i.c, right, tr);
    if (!r) return false;
    double d;
    if (l->is_real() && r->is_real() && binary_reals(i.aux, l->real(), r->real(), d)) {
        out.reset_real(d);
        return true;
    }
    RValue value = *l;
    if (!binary_operation(*m.c.code, right->position, i.aux, value, *r)) return false;
    out = std::move(value);
    return true;
}

// Whether an instruction tests operand a against operand b (else it tests operand b).
bool tests_comparison(uint8_t op) {
    return op >= OP_COMPARE_JUMP_LESS && op <= OP_LOOP_NOT_EQUAL;
}

// A condition that is not a real, reported with the condition's message.
bool refuse_condition(const Machine& m, const RInstruction& i) {
    return fail(m.c, i.node->position,
                i.flags & kBooleanMessage ? "Boolean expression expected" : "Expression expected");
}

// A condition's value as a real; a string is refused with the condition's message.
[[gnu::noinline]] bool condition_general(const Machine& m, const RInstruction& i, double& value) {
    RValue tmp;
    if (tests_comparison(i.op)) {
        RInstruction as_binary = i;
        as_binary.b = i.a;
        as_binary.c = i.b;
        if (!binary_general(m, as_binary, tmp)) return false;
    } else {
        const RValue* v = fetch_or_read(m, i.b, i.node, tmp);
        if (!v) return false;
        if (v != &tmp) tmp = *v;
    }
    if (!tmp.is_real()) return refuse_condition(m, i);
    value = tmp.real();
    return true;
}

[[gnu::always_inline]] inline bool holds(double v, uint8_t flags) {
    return flags & kTruthAtLeastHalf ? v >= 0.5 : v > 0.5;
}

// Whether the comparison of a test (operands a and b) holds; false after an error. Two reals
// give 1 or 0, which every truth rule reads alike, so only other kinds need the flags.
template <int kComparison>
[[gnu::always_inline]] inline bool compare(const Machine& m, const RInstruction& i, bool& yes) {
    const RValue* l = fetch(m, i.a);
    const RValue* r = fetch(m, i.b);
    if (l->is_real() && r->is_real()) [[likely]] {
        yes = compare_reals(kComparison, l->real(), r->real());
        return true;
    }
    double d;
    if (!condition_general(m, i, d)) return false;
    yes = holds(d, i.flags);
    return true;
}

// The combined array index of a variable whose index registers start at `first`.
[[gnu::always_inline]] inline int combined_index(const RValue* regs, int32_t first, int count) {
    if (count == 0) return 0;
    int index = static_cast<int>(regs[first].real());
    if (count == 2) index = index * kArrayDimension + static_cast<int>(regs[first + 1].real());
    return index;
}

// The target of a variable node: fixed, or computed into the register before its indexes.
[[gnu::always_inline]] inline int node_target(const RToken* n, const RValue* regs, int32_t first,
                                              int32_t& index_first) {
    index_first = first;
    if (n->access != VA_DYNAMIC) return n->target;
    ++index_first;
    return static_cast<int>(regs[first].real());
}

// An assignment's value operand, read the general way when it is a local not yet written.
const RValue* assigned_value(const Machine& m, const RInstruction& i, RValue& tmp) {
    return fetch_or_read(m, i.b, i.node->child(1), tmp);
}

[[gnu::noinline]] bool index_slow(const Machine& m, int32_t x, const RToken* e, int& out) {
    RValue tmp;
    const RValue* v = fetch_or_read(m, x, e, tmp);
    if (!v) return false;
    if (!v->is_real()) return fail(m.c, e->position, "Wrong type of array index");
    out = round_to_int(v->real());
    if (out < 0) return fail(m.c, e->position, "Negative array index");
    if (out >= kArrayDimension) return fail(m.c, e->position, "Array index >= 32000");
    return true;
}

// An index operand e; a real in range is rounded inline (no clamping needed there).
[[gnu::always_inline]] inline bool index_operand(const Machine& m, int32_t x, const RToken* e,
                                                 int& out) {
    const RValue* v = fetch(m, x);
    if (v->is_real()) {
        const double d = v->real();
        if (d >= 0 && d < kArrayDimension - 0.5) {
            out = static_cast<int>(round_half_even_below_2_51(d));
            return true;
        }
    }
    return index_slow(m, x, e, out);
}

// The combined index of an element instruction: one or two index operands of variable n.
[[gnu::always_inline]] inline bool element_index(const Machine& m, int32_t x, int32_t y,
                                                 const RToken* n, int& index) {
    if (!index_operand(m, x, n->child(1), index)) return false;
    if (n->index_count == 1) return true;
    int j;
    if (!index_operand(m, y, n->child(2), j)) return false;
    index = index * kArrayDimension + j;
    return true;
}

// The stored element of a written local or of a plain instance or global variable, made to
// exist when `create` is set (the variable must exist); null otherwise.
[[gnu::always_inline]] inline RValue* stored_element(const Machine& m, const RToken* n, int index,
                                                     bool create) {
    RVariable* v;
    if (n->access == VA_LOCAL) {
        v = &m.c.locals[n->slot];
        if (v->id < 0) return nullptr;
    } else {
        CVariableList* list = plain_list(m.c, n->target, n->code);
        if (!list || !(v = list->find(n->code, n->hint))) return nullptr;
    }
    RValue* e = v->existing_element(index);
    return e || !create ? e : &v->element_for_write(index);
}

// The index of an element shortcut: a real that rounds into the first row, the scalar (index
// 0) aside; false sends the instruction the general way, which rounds, clamps and reports as
// usual. A real that is not negative orders like its bits read as an integer (negative ones,
// -0 and NaN are left to the general way), and adding 1.5 * 2^52 to it leaves its integer,
// halves to even, in the low bits of the sum.
[[gnu::always_inline]] inline bool shortcut_index(const RValue* v, int& index) {
    if (!v->is_real()) return false;
    const double d = v->real();
    if (std::bit_cast<uint64_t>(d) >= std::bit_cast<uint64_t>(kArrayDimension - 0.5)) return false;
    index =
        static_cast<int>(static_cast<uint32_t>(std::bit_cast<uint64_t>(d + 6755399441055744.0)));
    return index != 0;
}

// The stored element of an index of the first row past the scalar, or null beyond the row.
[[gnu::always_inline]] inline RValue* element_in_first_row(RVariable& var, int index) {
    if (var.rows.empty()) return nullptr;
    std::vector<RValue>& row = var.rows.front();
    if (static_cast<size_t>(index) >= row.size()) return nullptr;
    return &row[static_cast<size_t>(index)];
}

// The element of a first-row index of an instance or global variable n; null when it is not
// plain storage or lies beyond the stored row. Its list and the variable's place in it are
// found inline: an element loop over an instance's array does little else.
[[gnu::always_inline]] inline RValue* plain_element(Context& c, const RToken* n, int index) {
    CVariableList* list = plain_list(c, n->target, n->code);
    RVariable* var;
    if (!list || !(var = list->find(n->code, n->hint))) return nullptr;
    return element_in_first_row(*var, index);
}

// Makes the machine keep the first row of the local array at record offset `element`; false
// when the local has no rows (it was never written, or holds no array).
[[gnu::always_inline]] inline bool keep_local_row(const Machine& m, int32_t element) {
    auto* var = reinterpret_cast<RVariable*>(reinterpret_cast<char*>(m.c.locals) + element);
    if (var->rows.empty()) return false;
    std::vector<RValue>& row = var->rows.front();
    m.row_owner = element;
    m.row_size = static_cast<uint32_t>(row.size());
    m.row_data = row.data();
    return true;
}

// The existing element of a one-index element instruction whose index operand x is a real in
// range, found without the general checks; null sends the instruction the general way. The
// variable's node (the instruction's own, or the assigned one of a store) is only read for an
// instance or global variable.
template <bool kStore>
[[gnu::always_inline]] inline RValue* element_shortcut(const Machine& m, const RInstruction& i,
                                                       int32_t x) {
    int index;
    if (!shortcut_index(fetch(m, x), index)) return nullptr;
    if (i.element != m.row_owner) [[unlikely]] {
        if (i.element < 0)
            return i.element == kPlainElement
                       ? plain_element(m.c, kStore ? i.node->child(0) : i.node, index)
                       : nullptr;
        if (!keep_local_row(m, i.element)) return nullptr;
    }
    return static_cast<uint32_t>(index) < m.row_size ? m.row_data + index : nullptr;
}

// OP_GET_ELEMENT: an element of an array at a fixed target.
bool get_element(const Machine& m, const RInstruction& i, RValue& out) {
    const RToken* n = i.node;
    int index;
    if (!element_index(m, i.b, i.c, n, index)) return false;
    if (const RValue* e = stored_element(m, n, index, false)) {
        out = *e;
        return true;
    }
    RValue tmp;
    const RValue* v = read_variable_at(n, m.c, n->target, index, tmp);
    if (!v) return false;
    out = v == &tmp ? std::move(tmp) : *v;
    return true;
}

// OP_ELEMENT_JUMP_UNLESS the general way: the element into register a, then its truth.
[[gnu::noinline]] bool element_condition(const Machine& m, const RInstruction& i, double& value) {
    RValue& v = m.regs[i.a];
    if (!get_element(m, i, v)) return false;
    if (!v.is_real()) return refuse_condition(m, i);
    value = v.real();
    return true;
}

// A real into a stored value in place (false leaves the store to assign_at).
[[gnu::always_inline]] inline bool store_real(const Machine& m, const RInstruction& i, RValue* dst,
                                              const RValue& value) {
    if (!dst || !value.is_real()) return false;
    if (i.aux == 0) {
        *dst = value;
    } else {
        double d;
        if (!dst->is_real() || !binary_reals(i.aux, dst->real(), value.real(), d)) return false;
        dst->change_real(d);
    }
    if (i.flags & kWritesResult) *m.c.result = *dst;
    return true;
}

// OP_SET_ELEMENT: the indexes are checked, then the value read and stored.
bool set_element(const Machine& m, const RInstruction& i) {
    m.forget_row(); // the store may grow the array
    const RToken* n = i.node->child(0);
    int index;
    if (!element_index(m, i.b, i.c, n, index)) return false;
    RValue tmp;
    const RValue* value = fetch_or_read(m, i.a, i.node->child(1), tmp);
    if (!value) return false;
    if (store_real(m, i, stored_element(m, n, index, i.aux == 0), *value)) return true;
    return assign_at(i.node, m.c, i.aux, n->target, index, *value, i.flags & kWritesResult);
}

// OP_SET_PLAIN: an instance or global user variable without index.
bool set_plain(const Machine& m, const RInstruction& i) {
    const RToken* n = i.node->child(0);
    RValue tmp;
    const RValue* value = assigned_value(m, i, tmp);
    if (!value) return false;
    if (store_real(m, i, stored_element(m, n, 0, false), *value)) return true;
    return assign_at(i.node, m.c, i.aux, n->target, 0, *value, i.flags & kWritesResult);
}

// Reads the built-in variable b of the running instance into out; false when it cannot be
// read that way (nothing is changed then).
[[gnu::always_inline]] inline bool read_own_builtin(const Machine& m, const RBuiltInVariable& b,
                                                    RValue& out) {
    RValue read;
    if (!b.read || !b.read(m.c.self, 0, read)) return false;
    out = std::move(read);
    return true;
}

// Reads any variable (OP_GET_VAR) by its target, index and storage into out.
[[gnu::noinline]] bool get_variable(const Machine& m, const RInstruction& i, RValue& out) {
    const RToken* n = i.node;
    int32_t index_first;
    const int target = node_target(n, m.regs, i.c, index_first);
    const int index = combined_index(m.regs, index_first, n->index_count);
    RValue tmp;
    const RValue* v = read_variable_at(n, m.c, target, index, tmp);
    if (!v) return false;
    out = v == &tmp ? std::move(tmp) : *v;
    return true;
}

// An instance or global user variable without index at a fixed target (OP_GET_PLAIN).
[[gnu::always_inline]] inline bool get_plain(const Machine& m, const RInstruction& i, RValue& out) {
    const RToken* n = i.node;
    CVariableList* list = plain_list(m.c, n->target, n->code);
    if (const RVariable* v = list->find(n->code, n->hint)) {
        out = v->value;
        return true;
    }
    RValue tmp;
    const RValue* v = read_missing(m.c, n, 0, n->position, tmp);
    if (!v) return false;
    out = std::move(tmp);
    return true;
}

// Checks a computed target (OP_TARGET) or array index (OP_INDEX) in its register and leaves
// the integer there.
[[gnu::noinline]] bool check_target(const Machine& m, const RInstruction& i) {
    RValue& v = m.regs[i.a];
    if (!v.is_real()) return fail(m.c, i.node->position, "Wrong type of variable index");
    v.reset_real(round_to_int(v.real()));
    return true;
}

[[gnu::always_inline]] inline bool check_index(const Machine& m, const RInstruction& i) {
    RValue& v = m.regs[i.a];
    if (!v.is_real()) return fail(m.c, i.node->position, "Wrong type of array index");
    const int index = round_to_int(v.real());
    if (index < 0) return fail(m.c, i.node->position, "Negative array index");
    if (index >= kArrayDimension) return fail(m.c, i.node->position, "Array index >= 32000");
    v.reset_real(index);
    return true;
}

// The assignment of a local scalar any way: unwritten locals, strings, failing operators.
[[gnu::noinline]] bool set_local_general(const Machine& m, const RInstruction& i) {
    RValue tmp;
    const RValue* value = assigned_value(m, i, tmp);
    if (!value) return false;
    return assign_at(i.node, m.c, i.aux, kTargetLocal, 0, *value, i.flags & kWritesResult);
}

// The compound operator of set_local taken from the instruction rather than fixed.
constexpr int kAnyOperator = -1;

// OP_SET_LOCAL and its compound forms, with the operator fixed here (0 for a plain
// assignment) unless it is kAnyOperator: a value that copies plainly over a written local, or
// an operator on two reals, is done in place. A local never written holds the unwritten mark,
// which neither copies plainly nor is a real, so it goes the general way without a test of
// its own.
template <int kOperator>
[[gnu::always_inline]] inline bool set_local(const Machine& m, const RInstruction& i) {
    RValue& local = local_value(m, i.a);
    const RValue* value = fetch(m, i.b);
    const int op = kOperator == kAnyOperator ? i.aux : kOperator;
    if (op == 0) {
        if (!local.copies_plainly(*value)) [[unlikely]]
            return set_local_general(m, i);
        local = *value;
    } else {
        double d;
        if (!value->is_real() || !local.is_real() ||
            !binary_reals(op, local.real(), value->real(), d)) [[unlikely]]
            return set_local_general(m, i);
        local.change_real(d);
    }
    if (i.flags & kWritesResult) *m.c.result = local;
    return true;
}

// OP_STEP_<step>_<comparison>: the step, then the loop test of the next instruction when its
// operands are reals (else that instruction runs in full, as it does after a step taken the
// general way). The test's left side is most often the local just stepped, whose new real is
// at hand. Returns the instruction to run next, null after an error.
template <int kStep, int kComparison>
[[gnu::always_inline]] inline const RInstruction*
step_and_test(const Machine& m, const RInstruction& i, const RInstruction* next,
              const RInstruction* code) {
    RValue& local = local_value(m, i.a);
    const RValue* step = fetch(m, i.b);
    double d;
    if (!step->is_real() || !local.is_real() || !binary_reals(kStep, local.real(), step->real(), d))
        [[unlikely]]
        return set_local_general(m, i) ? next : nullptr;
    local.change_real(d);
    if (i.flags & kWritesResult) *m.c.result = local;
    const RValue* r = fetch(m, next->b);
    if (!r->is_real()) [[unlikely]]
        return next;
    if (next->a != i.a) {
        const RValue* l = fetch(m, next->a);
        if (!l->is_real()) [[unlikely]]
            return next;
        d = l->real();
    }
    if (out_of_steps(m.c, next->element)) return nullptr;
    return compare_reals(kComparison, d, r->real()) ? code + next->c : next + 1;
}

// OP_SET_VAR: any variable, its target and indexes in registers from i.c.
[[gnu::noinline]] bool set_variable(const Machine& m, const RInstruction& i) {
    m.forget_row(); // a computed target may reach a local array and grow it
    const RToken* n = i.node->child(0);
    RValue tmp;
    const RValue* value = assigned_value(m, i, tmp);
    if (!value) return false;
    int32_t index_first;
    const int target = node_target(n, m.regs, i.c, index_first);
    const int index = combined_index(m.regs, index_first, n->index_count);
    return assign_at(i.node, m.c, i.aux, target, index, *value, i.flags & kWritesResult);
}

// The store of OP_SET_OWN_BUILTIN, with the statement's result.
[[gnu::always_inline]] inline bool write_own_builtin(const Machine& m, const RInstruction& i,
                                                     const RBuiltInVariable& b,
                                                     const RValue& value) {
    if (!b.write(m.c.self, 0, value)) [[unlikely]]
        return fail(m.c, i.node->position, "Cannot assign to the variable");
    if (i.flags & kWritesResult) *m.c.result = value;
    return true;
}

// OP_SET_OWN_BUILTIN with its operator fixed here (0 for a plain assignment) unless it is
// kAnyOperator: a real through the variable's read and write handlers, the same read, operator
// and store as assign_at without its search for storage. A non-real value or current value
// goes the general way (its target and indexes are fixed, so it needs no registers).
template <int kOperator>
[[gnu::always_inline]] inline bool set_own_builtin_with(const Machine& m, const RInstruction& i) {
    const RValue* value = fetch(m, i.b);
    if (!value->is_real()) [[unlikely]]
        return set_variable(m, i);
    const RBuiltInVariable& b = builtin_variable(i.c);
    const int op = kOperator == kAnyOperator ? i.aux : kOperator;
    if (op == 0) return write_own_builtin(m, i, b, *value);
    RValue current;
    double d;
    if (!b.read(m.c.self, 0, current) || !current.is_real() ||
        !binary_reals(op, current.real(), value->real(), d)) [[unlikely]]
        return set_variable(m, i);
    current.change_real(d);
    return write_own_builtin(m, i, b, current);
}

// OP_SET_OWN_BUILTIN: the usual operators chosen once here, so that their case folds.
[[gnu::always_inline]] inline bool set_own_builtin(const Machine& m, const RInstruction& i) {
    switch (i.aux) {
    case 0:
        return set_own_builtin_with<0>(m, i);
    case TK_PLUS:
        return set_own_builtin_with<TK_PLUS>(m, i);
    case TK_MINUS:
        return set_own_builtin_with<TK_MINUS>(m, i);
    default:
        return set_own_builtin_with<kAnyOperator>(m, i);
    }
}

// OP_SET_ARGUMENT: argumentN through self, other or unqualified.
[[gnu::noinline]] bool set_argument(const Machine& m, const RInstruction& i) {
    RValue tmp;
    const RValue* value = assigned_value(m, i, tmp);
    if (!value) return false;
    RValue& arg = script_state().arguments.written(i.a);
    if (i.aux && !apply_compound(m.c, i.node->position, i.aux, arg, *value)) return false;
    if (!i.aux) arg = *value;
    if (i.flags & kWritesResult) *m.c.result = arg;
    return true;
}

[[gnu::noinline]] bool unary(const Machine& m, const RInstruction& i) {
    RValue& v = m.regs[i.a];
    return unary_operation(*m.c.code, i.node->child(0)->position, i.aux, v);
}

[[gnu::noinline]] bool repeat_begin(const Machine& m, const RInstruction& i) {
    RValue tmp;
    const RValue* v = fetch_or_read(m, i.b, i.node, tmp);
    if (!v) return false;
    if (!v->is_real()) return fail(m.c, i.node->position, "Repeat count must be a number");
    m.regs[i.a].reset_real(static_cast<double>(round_to_int64(v->real())));
    return true;
}

// OP_CASE_JUMP: whether a case value matches the switch value (same kind and equal).
[[gnu::noinline]] int case_matches(const Machine& m, const RInstruction& i) {
    RValue tmp;
    const RValue* v = fetch_or_read(m, i.b, i.node, tmp);
    if (!v) return -1;
    const RValue& value = m.regs[i.a];
    return v->is_real() ? value.is_real() && v->real() == value.real()
                        : value.is_string() && v->str() == value.str();
}

// OP_WITH_BEGIN: the target read, then the first visit. A handler's computed jump to the next
// one may not leave the scope of a value with a destructor, so the value read lives here.
[[gnu::noinline]] Visit with_begin(const Machine& m, const RInstruction& i) {
    RValue tmp;
    const RValue* v = fetch_or_read(m, i.b, i.node->child(0), tmp);
    if (!v) return Visit::kError;
    return with_begin(m.c, m.withs[i.a], i.node, *v);
}

// OP_RETURN of a local not yet written: read the general way (an error, or the real 0).
[[gnu::noinline]] bool return_unwritten(const Machine& m, const RInstruction& i) {
    RValue tmp;
    const RValue* v = read_unwritten(m, i.node, tmp);
    if (!v) return false;
    (i.flags & kToScratch ? m.regs[kScratchRegister] : *m.c.result) = *v;
    return true;
}

[[gnu::noinline]] bool misplaced(Context& c, const RInstruction& i) {
    const RToken* n = i.node;
    return fail(c, n->position,
                i.flags & kInExpression ? "(Sub-)expression expected."
                : n->kind == NK_CASE    ? "Case statement only allowed inside switch statement."
                : n->kind == NK_DEFAULT ? "Default statement only allowed inside switch statement."
                                        : "Statement expected.");
}

// Each handler ends in a jump of its own to the next instruction's handler, through a table of
// label addresses made from the opcode list: with one jump per handler the processor predicts
// each from the instruction before it, where a switch shares one jump and checks the range
// first. Compilers without label addresses get the same handlers as the cases of a switch.
#if defined(__GNUC__)
#define THREADED_DISPATCH 1
#define HANDLER(OPCODE) handle_##OPCODE:
#define HANDLER_ADDRESS(OPCODE) &&handle_##OPCODE,
#define NEXT goto* handlers[(i = pc++)->op]
#else
#define THREADED_DISPATCH 0
#define HANDLER(OPCODE) case OPCODE:
#define NEXT break
#endif

// A real operator with its operator fixed: the guarded case inline, the rest general.
#define REAL_OPERATOR(OPCODE, TOKEN)                                                               \
    HANDLER(OPCODE) {                                                                              \
        const RValue* l = fetch(m, i->b);                                                          \
        const RValue* r = fetch(m, i->c);                                                          \
        double d;                                                                                  \
        if (l->is_real() && r->is_real() && binary_reals(TOKEN, l->real(), r->real(), d))          \
            [[likely]] {                                                                           \
            m.regs[i->a].reset_real(d);                                                            \
            NEXT;                                                                                  \
        }                                                                                          \
        if (!binary_general(m, *i, m.regs[i->a])) return false;                                    \
        NEXT;                                                                                      \
    }

// The conditional jump and the loop test of one comparison operator.
#define COMPARISON_CASES(NAME, TOKEN)                                                              \
    HANDLER(OP_COMPARE_JUMP_##NAME) {                                                              \
        bool yes;                                                                                  \
        if (!compare<TOKEN>(m, *i, yes)) return false;                                             \
        if (!yes) pc = code + i->c;                                                                \
        NEXT;                                                                                      \
    }                                                                                              \
    HANDLER(OP_LOOP_##NAME) {                                                                      \
        if (!(i->flags & kTurnCounted) && out_of_steps(c, i->element)) return false;               \
        bool yes;                                                                                  \
        if (!compare<TOKEN>(m, *i, yes)) return false;                                             \
        if (yes) pc = code + i->c;                                                                 \
        NEXT;                                                                                      \
    }

// A local's step fused with the loop test after it.
#define STEP_CASE(STEP, STEP_TOKEN, NAME, TOKEN)                                                   \
    HANDLER(OP_STEP_##STEP##_##NAME) {                                                             \
        if (!(pc = step_and_test<STEP_TOKEN, TOKEN>(m, *i, pc, code))) return false;               \
        NEXT;                                                                                      \
    }
#define STEP_CASES(NAME, TOKEN) STEP_OPERATORS(STEP_CASE, NAME, TOKEN)

// Code that is neither compiled nor runnable the usual way: a constant, or no instance.
[[gnu::noinline, gnu::cold]] bool execute_unusual(CInstance* self, CInstance* other, CCode& code,
                                                  RValue& result) {
    if (script_state().errors.compile_error) clear_compile_error();
    if (!code.compiled()) {
        code.error(0, "Internal Error: Executing non-compiled code.");
        return false;
    }
    if (code.kind() == CCode::kConstant) {
        result = code.constant();
        return true;
    }
    code.error(0, "Internal Error: Executing code for nil instance.");
    return false;
}

// A script called without an instance: it fails as its code would.
[[gnu::noinline, gnu::cold]] bool script_without_instance(int index, CInstance* self,
                                                          CInstance* other, RValue& result) {
    const RScriptHooks& h = script_hooks();
    CCode* code = h.code ? h.code(index) : nullptr;
    if (!code) return missing_script();
    return execute_unusual(self, other, *code, result) || failed_in_script(index);
}

// Runs code in a frame of its own (its registers, locals and `with` states in one frame window)
// and the executor loop over its instructions until the code ends or fails.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic" // label addresses and computed jumps
bool run_code(CInstance* self, CInstance* other, CCode& code_object, RValue& result) {
    // Every execution starts without an error; clearing one that is not there would cost more
    // than the check on every call.
    if (script_state().errors.compile_error) [[unlikely]]
        clear_compile_error();
    if (!code_object.compiled() || code_object.kind() == CCode::kConstant) [[unlikely]]
        return execute_unusual(self, other, code_object, result);
    const RRegisterCode& program = code_object.register_code();
    FrameWindow frame(program);
    RValue* const regs = frame.registers();
    WithState* const withs = frame.withs();
    Context c{self, other, &code_object, &result, frame.locals(), nullptr};
    Machine m{c, regs, withs, {}};
    m.set_base(kOperandRegister, regs);
    m.set_base(kOperandConstant, program.constants.data());
    // Local operand offsets count whole variable records from the first one's value.
    m.set_base(kOperandLocal, &c.locals->value);
    m.reread_arguments();
    const RInstruction* const code = program.code.data();
    const RInstruction* pc = code;
    const RInstruction* i; // the running instruction; pc is the next one
#if THREADED_DISPATCH
    static const void* const handlers[] = {OPCODES(HANDLER_ADDRESS)};
    static_assert(std::size(handlers) == kOpcodeCount);
    NEXT;
#else
    for (;;)
        switch (static_cast<Opcode>((i = pc++)->op))
#endif
    {
        HANDLER(OP_LOAD) {
            regs[i->a] = *fetch(m, i->b);
            NEXT;
        }
        HANDLER(OP_GET_LOCAL) {
            const RVariable& v = c.locals[i->b];
            if (v.id >= 0) [[likely]] {
                regs[i->a] = v.value;
            } else {
                RValue tmp;
                const RValue* read = read_variable_at(i->node, c, kTargetLocal, 0, tmp);
                if (!read) return false;
                regs[i->a] = *read;
            }
            NEXT;
        }
        HANDLER(OP_GET_ARGUMENT) {
            regs[i->a] = script_state().arguments.current[i->b];
            NEXT;
        }
        HANDLER(OP_GET_PLAIN) {
            if (!get_plain(m, *i, regs[i->a])) return false;
            NEXT;
        }
        HANDLER(OP_GET_ELEMENT) {
            if (const RValue* e = element_shortcut<false>(m, *i, i->b)) [[likely]] {
                regs[i->a] = *e;
                NEXT;
            }
            if (!get_element(m, *i, regs[i->a])) return false;
            NEXT;
        }
        HANDLER(OP_GET_OWN_BUILTIN) {
            // Only for a built-in variable of self without index (the compiler's choice); a
            // variable whose handler does not read goes the general way.
            if (!read_own_builtin(m, builtin_variable(i->node->code), regs[i->a]) &&
                !get_variable(m, *i, regs[i->a]))
                return false;
            NEXT;
        }
        HANDLER(OP_GET_VAR) {
            if (!get_variable(m, *i, regs[i->a])) return false;
            NEXT;
        }
        HANDLER(OP_TARGET) {
            if (!check_target(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_INDEX) {
            if (!check_index(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_UNARY) {
            if (!unary(m, *i)) return false;
            NEXT;
        }
        REAL_OPERATOR(OP_ADD, TK_PLUS)
        REAL_OPERATOR(OP_SUB, TK_MINUS)
        REAL_OPERATOR(OP_MUL, TK_TIMES)
        REAL_OPERATOR(OP_DIV, TK_DIVIDE)
        REAL_OPERATOR(OP_LESS, TK_LESS)
        REAL_OPERATOR(OP_LESS_EQUAL, TK_LESS_EQUAL)
        REAL_OPERATOR(OP_GREATER, TK_GREATER)
        REAL_OPERATOR(OP_GREATER_EQUAL, TK_GREATER_EQUAL)
        REAL_OPERATOR(OP_EQUAL, TK_EQUAL)
        REAL_OPERATOR(OP_NOT_EQUAL, TK_NOT_EQUAL)
        REAL_OPERATOR(OP_MOD, TK_MOD)
        REAL_OPERATOR(OP_INT_DIV, TK_DIV)
        REAL_OPERATOR(OP_AND, TK_AND)
        REAL_OPERATOR(OP_OR, TK_OR)
        HANDLER(OP_BINARY) {
            // The operator is only known at run time here, but two reals still need no call.
            const RValue* l = fetch(m, i->b);
            const RValue* r = fetch(m, i->c);
            double d;
            if (l->is_real() && r->is_real() && binary_reals(i->aux, l->real(), r->real(), d))
                [[likely]] {
                regs[i->a].reset_real(d);
                NEXT;
            }
            if (!binary_general(m, *i, regs[i->a])) return false;
            NEXT;
        }
        HANDLER(OP_CALL_BUILTIN) {
            if (!call_builtin(*i, c, regs)) return false;
            m.reread_arguments();
            NEXT;
        }
        HANDLER(OP_CALL_CODE) {
            if (!call_code_function(*i, c, regs)) return false;
            m.reread_arguments();
            NEXT;
        }
        HANDLER(OP_SET_LOCAL) {
            if (!set_local<0>(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_LOCAL_ADD) {
            if (!set_local<TK_PLUS>(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_LOCAL_SUB) {
            if (!set_local<TK_MINUS>(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_LOCAL_OP) {
            if (!set_local<kAnyOperator>(m, *i)) return false;
            NEXT;
        }
        COMPARISON_OPERATORS(STEP_CASES)
        HANDLER(OP_SET_PLAIN) {
            // A real over an existing real is stored here; the rest goes the general way.
            const RValue* v = fetch(m, i->b);
            if (v->is_real() &&
                store_real(m, *i, stored_element(m, i->node->child(0), 0, false), *v)) [[likely]]
                NEXT;
            if (!set_plain(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_ELEMENT) {
            // A store over an existing element is done here when the value and the element
            // copy plainly; anything that could fail or grow the array goes the general way,
            // which checks in the usual order.
            if (RValue* e = element_shortcut<true>(m, *i, i->b)) [[likely]] {
                const RValue* v = fetch(m, i->a);
                if (e->copies_plainly(*v)) [[likely]] {
                    *e = *v;
                    if (i->flags & kWritesResult) *c.result = *e;
                    NEXT;
                }
            }
            if (!set_element(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_ELEMENT_OP) {
            // A compound operator on two reals is applied in place here.
            if (RValue* e = element_shortcut<true>(m, *i, i->b)) [[likely]] {
                const RValue* v = fetch(m, i->a);
                double d;
                if (v->is_real() && e->is_real() && binary_reals(i->aux, e->real(), v->real(), d))
                    [[likely]] {
                    e->change_real(d);
                    if (i->flags & kWritesResult) *c.result = *e;
                    NEXT;
                }
            }
            if (!set_element(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_ARGUMENT) {
            if (!set_argument(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_VAR) {
            if (!set_variable(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_SET_OWN_BUILTIN) {
            if (!set_own_builtin(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_JUMP) {
            pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_JUMP_UNLESS) {
            const RValue* v = fetch(m, i->b);
            double d;
            if (v->is_real()) [[likely]] {
                d = v->real();
            } else if (!condition_general(m, *i, d)) {
                return false;
            }
            if (!holds(d, i->flags)) pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_ELEMENT_JUMP_UNLESS) {
            const RValue* e = element_shortcut<false>(m, *i, i->b);
            double d;
            if (e && e->is_real()) [[likely]] {
                d = e->real();
            } else if (!element_condition(m, *i, d)) {
                return false;
            }
            if (!holds(d, i->flags)) pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_JUMP_IF) {
            const RValue* v = fetch(m, i->b);
            double d;
            if (v->is_real()) [[likely]] {
                d = v->real();
            } else if (!condition_general(m, *i, d)) {
                return false;
            }
            if (holds(d, i->flags)) pc = code + i->c;
            NEXT;
        }
        COMPARISON_OPERATORS(COMPARISON_CASES)
        HANDLER(OP_LOOP_TURN) {
            if (out_of_steps(c, i->node->position)) return false;
            NEXT;
        }
        HANDLER(OP_REPEAT_BEGIN) {
            if (!repeat_begin(m, *i)) return false;
            NEXT;
        }
        HANDLER(OP_REPEAT_NEXT) {
            RValue& left = regs[i->a];
            if (left.real() <= 0) {
                pc = code + i->c;
                NEXT;
            }
            left.set_real(left.real() - 1);
            NEXT;
        }
        HANDLER(OP_REPEAT_LOOP) {
            RValue& left = regs[i->a];
            if (left.real() <= 0) NEXT;
            left.set_real(left.real() - 1);
            if (out_of_steps(c, i->node->position)) return false;
            pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_WITH_BEGIN) {
            const Visit visit = with_begin(m, *i);
            if (visit == Visit::kError) return false;
            if (visit == Visit::kDone) pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_WITH_NEXT) {
            WithState& w = withs[i->a];
            if (w.single) NEXT;
            const Visit visit = with_advance(c, w, i->node);
            if (visit == Visit::kError) return false;
            if (visit == Visit::kNext) pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_WITH_END) {
            c.self = withs[i->a].self;
            c.other = withs[i->a].other;
            NEXT;
        }
        HANDLER(OP_CASE_JUMP) {
            const int match = case_matches(m, *i);
            if (match < 0) return false;
            if (match) pc = code + i->c;
            NEXT;
        }
        HANDLER(OP_GLOBALVAR) {
            for (const auto& name : i->node->children)
                declare_global(name->code);
            NEXT;
        }
        HANDLER(OP_RETURN) {
            const RValue* v = fetch(m, i->b);
            if (v->is_unwritten_local()) [[unlikely]]
                return return_unwritten(m, *i);
            (i->flags & kToScratch ? regs[kScratchRegister] : *c.result) = *v;
            return true;
        }
        HANDLER(OP_END) {
            return true;
        }
        HANDLER(OP_FAIL) {
            return misplaced(c, *i);
        }
    }
}

#pragma GCC diagnostic pop

#undef THREADED_DISPATCH
#undef HANDLER
#undef HANDLER_ADDRESS
#undef NEXT
#undef REAL_OPERATOR
#undef COMPARISON_CASES
#undef STEP_CASE
#undef STEP_CASES

} // namespace

// The executor's entry points make sure of what frames inside it take for granted: an
// instance to run for, and the stack limit of the thread.
bool execute_code(CInstance* self, CInstance* other, CCode& code, RValue& result) {
    if (!self || !other) [[unlikely]]
        return execute_unusual(self, other, code, result);
    know_stack_limit();
    return run_code(self, other, code, result);
}

bool script_call(int index, CInstance* self, CInstance* other, RValue& result, RValue* args,
                 int count) {
    if (!self || !other) [[unlikely]]
        return script_without_instance(index, self, other, result);
    know_stack_limit();
    ArgumentFrame frame(count);
    fill_arguments(frame, args, count);
    return call_script_with_block(index, self, other, result, frame);
}

void set_step_budget(int64_t steps) {
    StepBudget& budget = script_state().step_budget;
    budget.active = steps >= 0;
    budget.steps_left = steps;
    std::atomic<int>& word = script_state().interrupt.value;
    if (budget.active)
        word.fetch_or(kBudgetActive);
    else
        word.fetch_and(~kBudgetActive);
}

void request_game_stop() {
    script_state().interrupt.value.fetch_or(kStopGame);
}

void request_check_in() {
    script_state().interrupt.value.fetch_or(kCheckIn);
}

bool game_stop_requested() {
    return script_state().interrupt.value.load(std::memory_order_relaxed) & kStopGame;
}

void clear_game_stop() {
    script_state().interrupt.value.fetch_and(~kStopGame);
}

void set_check_in_hook(void (*hook)()) {
    g_check_in_hook = hook;
}

void end_stopped_game() {
    if (error_aborted()) return;
    std::fprintf(stderr, "%.*s\n", int(kGameStoppedMessage.size()), kGameStoppedMessage.data());
    error_last().assign(kGameStoppedMessage);
    error_occurred() = true;
    abort_game();
}
