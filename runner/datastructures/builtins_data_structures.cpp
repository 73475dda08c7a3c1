/*
 * Script-callable handlers for stacks, queues, lists, maps, priority queues and grids, installed
 * by register_data_structure_functions through the kFunctions table. Each structure is kept by
 * integer id in a per-kind table inside the shared datastructures_state, and table<T> picks that
 * table at compile time. Every handler that takes an id looks it up with get, which reports a
 * missing id; the handler then does nothing more and leaves result as it was. Templates supply the
 * functions shared by all kinds, while the grid handlers are built by combining a cell operation,
 * an area builder and the position of the value argument.
 */
#include "runner/datastructures/builtins_data_structures.h"

#include "runner/datastructures/datastructures_state.h"
#include "runner/datastructures/ds_compare.h"
#include "runner/datastructures/ds_grid.h"
#include "runner/datastructures/ds_list.h"
#include "runner/datastructures/ds_map.h"
#include "runner/datastructures/ds_priority_queue.h"
#include "runner/datastructures/ds_queue.h"
#include "runner/datastructures/ds_stack.h"
#include "runner/script/builtin_args.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>
#include <type_traits>

namespace {

// The id table of kind T in the state.
template <class T> StructureTable<T>& table() {
    // The branches are resolved at compile time, and the final one returns the grid table for any
    // T not matched above.
    DataStructuresState& state = datastructures_state();
    if constexpr (std::is_same_v<T, CDS_Stack>)
        return state.stacks;
    else if constexpr (std::is_same_v<T, CDS_Queue>)
        return state.queues;
    else if constexpr (std::is_same_v<T, CDS_List>)
        return state.lists;
    else if constexpr (std::is_same_v<T, CDS_Map>)
        return state.maps;
    else if constexpr (std::is_same_v<T, CDS_Priority>)
        return state.priority_queues;
    else
        return state.grids;
}

// The structure argument i names, or null after reporting that it does not exist.
template <class T> T* get(const RValue* args, int i) {
    // A null from the table means the id was never handed out or has been destroyed. The error is
    // reported here, so callers only need to check for null.
    T* s = table<T>().get(int_arg(args, i));
    if (!s) action_error(kNoSuchStructure, false);
    return s;
}

// --- the functions every kind has ---

template <class T> void h_create(HANDLER_PARAMETERS) {
    // The table takes ownership of a default-constructed structure, and the id it assigns becomes
    // the script's return value as a real.
    result.set_real(table<T>().add(std::make_unique<T>()));
}
template <class T> void h_destroy(HANDLER_PARAMETERS) {
    // The lookup runs first so that a bad id is reported before destroy is called with the same id
    // read again from argument 0.
    if (get<T>(args, 0)) table<T>().destroy(int_arg(args, 0));
}
template <class T> void h_clear(HANDLER_PARAMETERS) {
    if (T* s = get<T>(args, 0)) s->clear();
}
template <class T> void h_copy(HANDLER_PARAMETERS) {
    T* dest = get<T>(args, 0);
    if (!dest) return;
    // A missing source is reported by get and leaves dest untouched. Copying a structure onto
    // itself is skipped, and otherwise copy assignment replaces all of dest's content.
    if (const T* source = get<T>(args, 1); source && source != dest) *dest = *source;
}
template <class T> void h_size(HANDLER_PARAMETERS) {
    if (const T* s = get<T>(args, 0)) result.set_real(s->size());
}
template <class T> void h_empty(HANDLER_PARAMETERS) {
    // The script gets true exactly when size is zero, whatever the kind.
    if (const T* s = get<T>(args, 0)) set_bool(result, s->size() == 0);
}
template <class T> void h_write(HANDLER_PARAMETERS) {
    if (const T* s = get<T>(args, 0)) {
        // The structure serialises itself into an empty stream, and the stream's bytes come back
        // to the script as a hex string, which h_read accepts again.
        CStream stream;
        s->write(stream);
        result.set_string(stream.to_hex());
    }
}
// The string is decoded into a fresh structure that replaces the old content only when the
// whole string was right: a string of another kind is ignored, a damaged one reported. Bytes
// left over after the entries mean the count does not match what the string holds.
template <class T> void h_read(HANDLER_PARAMETERS) {
    T* s = get<T>(args, 0);
    if (!s) return;
    // All decoding goes into this local object, so s keeps its old content if read fails or
    // throws.
    T fresh;
    try {
        CStream stream;
        stream.from_hex(args[1].str());
        // A false return from read, with no exception, ends the call silently with no error
        // reported.
        if (!fresh.read(stream)) return;
        // Throwing here sends a count mismatch to the same handler as a damaged string, so both
        // report kCorruptStructureString.
        if (stream.remaining() != 0) throw StreamError("bytes after the last entry");
    } catch (const StreamError&) {
        action_error(kCorruptStructureString, false);
        return;
    }
    *s = std::move(fresh);
}

void h_set_precision(HANDLER_PARAMETERS) {
    // The argument is read as a real and passed on unchanged.
    ds_set_precision(real_arg(args, 0));
}

// --- stacks ---

void ds_stack_push(HANDLER_PARAMETERS) {
    // The value is pushed as the script passed it in argument 1.
    if (CDS_Stack* s = get<CDS_Stack>(args, 0)) s->push(args[1]);
}
void ds_stack_pop(HANDLER_PARAMETERS) {
    // Whatever pop returns becomes the script's result.
    if (CDS_Stack* s = get<CDS_Stack>(args, 0)) result = s->pop();
}
void ds_stack_top(HANDLER_PARAMETERS) {
    if (const CDS_Stack* s = get<CDS_Stack>(args, 0)) result = s->top();
}

// --- queues ---

void ds_queue_enqueue(HANDLER_PARAMETERS) {
    // The value in argument 1 goes to the queue's tail end through enqueue.
    if (CDS_Queue* q = get<CDS_Queue>(args, 0)) q->enqueue(args[1]);
}
void ds_queue_dequeue(HANDLER_PARAMETERS) {
    if (CDS_Queue* q = get<CDS_Queue>(args, 0)) result = q->dequeue();
}
void ds_queue_head(HANDLER_PARAMETERS) {
    // head and tail only read the queue; neither removes anything.
    if (const CDS_Queue* q = get<CDS_Queue>(args, 0)) result = q->head();
}
void ds_queue_tail(HANDLER_PARAMETERS) {
    if (const CDS_Queue* q = get<CDS_Queue>(args, 0)) result = q->tail();
}

// --- lists ---

void ds_list_add(HANDLER_PARAMETERS) {
    if (CDS_List* l = get<CDS_List>(args, 0)) l->add(args[1]);
}
void ds_list_insert(HANDLER_PARAMETERS) {
    // The position comes from argument 1 as an integer and the value from argument 2. No range
    // check is made here; the index goes straight to insert.
    if (CDS_List* l = get<CDS_List>(args, 0)) l->insert(int_arg(args, 1), args[2]);
}
void ds_list_replace(HANDLER_PARAMETERS) {
    // Same argument layout as insert: the position in argument 1 and the new value in argument 2.
    if (CDS_List* l = get<CDS_List>(args, 0)) l->replace(int_arg(args, 1), args[2]);
}
void ds_list_delete(HANDLER_PARAMETERS) {
    // Argument 1 is read as an integer position, not as a value to search for.
    if (CDS_List* l = get<CDS_List>(args, 0)) l->remove(int_arg(args, 1));
}
void ds_list_find_index(HANDLER_PARAMETERS) {
    // find_index's integer answer is handed to the script as a real.
    if (const CDS_List* l = get<CDS_List>(args, 0)) result.set_real(l->find_index(args[1]));
}
void ds_list_find_value(HANDLER_PARAMETERS) {
    if (const CDS_List* l = get<CDS_List>(args, 0)) result = l->find_value(int_arg(args, 1));
}
void ds_list_sort(HANDLER_PARAMETERS) {
    // Argument 1 is read as a bool and forwarded to sort unchanged.
    if (CDS_List* l = get<CDS_List>(args, 0)) l->sort(bool_arg(args, 1));
}
void ds_list_shuffle(HANDLER_PARAMETERS) {
    if (CDS_List* l = get<CDS_List>(args, 0)) l->shuffle();
}

// --- maps ---

void set_key(RValue& result, const CDS_Map::Entry* e) {
    if (e) result = e->key;
}

void ds_map_add(HANDLER_PARAMETERS) {
    // The key comes from argument 1 and the value from argument 2, both passed as given.
    if (CDS_Map* m = get<CDS_Map>(args, 0)) m->add(args[1], args[2]);
}
void ds_map_replace(HANDLER_PARAMETERS) {
    if (CDS_Map* m = get<CDS_Map>(args, 0)) m->replace(args[1], args[2]);
}
void ds_map_delete(HANDLER_PARAMETERS) {
    if (CDS_Map* m = get<CDS_Map>(args, 0)) m->remove(args[1]);
}
void ds_map_exists(HANDLER_PARAMETERS) {
    if (const CDS_Map* m = get<CDS_Map>(args, 0)) set_bool(result, m->exists(args[1]));
}
void ds_map_find_value(HANDLER_PARAMETERS) {
    // A key that is not present leaves result unchanged, and no error is reported.
    if (const CDS_Map* m = get<CDS_Map>(args, 0))
        if (const CDS_Map::Entry* e = m->find(args[1])) result = e->value;
}
void ds_map_find_previous(HANDLER_PARAMETERS) {
    // The search is relative to the key in argument 1, and the script gets the neighbour's key,
    // not its value.
    if (const CDS_Map* m = get<CDS_Map>(args, 0)) set_key(result, m->find_previous(args[1]));
}
void ds_map_find_next(HANDLER_PARAMETERS) {
    if (const CDS_Map* m = get<CDS_Map>(args, 0)) set_key(result, m->find_next(args[1]));
}
void ds_map_find_first(HANDLER_PARAMETERS) {
    // first and last go through the same null check, so an empty map leaves result untouched.
    if (const CDS_Map* m = get<CDS_Map>(args, 0)) set_key(result, m->first());
}
void ds_map_find_last(HANDLER_PARAMETERS) {
    if (const CDS_Map* m = get<CDS_Map>(args, 0)) set_key(result, m->last());
}

// --- priority queues ---

void ds_priority_add(HANDLER_PARAMETERS) {
    // Argument 1 and argument 2 are forwarded to add in that order.
    if (CDS_Priority* p = get<CDS_Priority>(args, 0)) p->add(args[1], args[2]);
}
void ds_priority_change_priority(HANDLER_PARAMETERS) {
    if (CDS_Priority* p = get<CDS_Priority>(args, 0)) p->change_priority(args[1], args[2]);
}
void ds_priority_find_priority(HANDLER_PARAMETERS) {
    // find_priority's return value is copied straight into result.
    if (const CDS_Priority* p = get<CDS_Priority>(args, 0)) result = p->find_priority(args[1]);
}
void ds_priority_delete_value(HANDLER_PARAMETERS) {
    if (CDS_Priority* p = get<CDS_Priority>(args, 0)) p->delete_value(args[1]);
}
// find_min / find_max (take = false) and delete_min / delete_max (take = true).
template <bool take, bool greatest> void h_priority_extreme(HANDLER_PARAMETERS) {
    CDS_Priority* p = get<CDS_Priority>(args, 0);
    if (!p) return;
    // The index of the extreme entry is used, and a negative index means there is none, in which
    // case nothing is returned or removed.
    const int32_t i = greatest ? p->find_max() : p->find_min();
    if (i < 0) return;
    // The value is copied before remove so that it is read while index i still names that entry.
    result = p->value(i);
    if (take) p->remove(i);
}

// --- grids ---

void ds_grid_create(HANDLER_PARAMETERS) {
    // Width comes from argument 0 and height from argument 1.
    const int32_t w = int_arg(args, 0), h = int_arg(args, 1);
    if (!CDS_Grid::valid_size(w, h)) {
        action_error(kBadGridSize, false);
        // The script gets -1 instead of an id, and no table entry is created.
        result.set_real(-1);
        return;
    }
    result.set_real(table<CDS_Grid>().add(std::make_unique<CDS_Grid>(w, h)));
}
void ds_grid_resize(HANDLER_PARAMETERS) {
    CDS_Grid* g = get<CDS_Grid>(args, 0);
    if (!g) return;
    const int32_t w = int_arg(args, 1), h = int_arg(args, 2);
    // An invalid size is reported and the grid keeps its current dimensions and content.
    if (!CDS_Grid::valid_size(w, h))
        action_error(kBadGridSize, false);
    else
        g->resize(w, h);
}
void ds_grid_width(HANDLER_PARAMETERS) {
    // width and height are returned as reals.
    if (const CDS_Grid* g = get<CDS_Grid>(args, 0)) result.set_real(g->width());
}
void ds_grid_height(HANDLER_PARAMETERS) {
    if (const CDS_Grid* g = get<CDS_Grid>(args, 0)) result.set_real(g->height());
}
void ds_grid_clear(HANDLER_PARAMETERS) {
    // Argument 1 is written into the grid through fill, unlike h_clear, which takes no value.
    if (CDS_Grid* g = get<CDS_Grid>(args, 0)) g->fill(args[1]);
}
void ds_grid_get(HANDLER_PARAMETERS) {
    const CDS_Grid* g = get<CDS_Grid>(args, 0);
    if (!g) return;
    const int32_t x = int_arg(args, 1), y = int_arg(args, 2);
    // Coordinates outside the grid leave result unchanged and report no error.
    if (g->inside(x, y)) result = g->at(x, y);
}
void ds_grid_shuffle(HANDLER_PARAMETERS) {
    // Shuffling is done entirely by the grid itself.
    if (CDS_Grid* g = get<CDS_Grid>(args, 0)) g->shuffle();
}

// Areas given by arguments: a rectangle (x1, y1, x2, y2) or a disk (xm, ym, r).
RGridArea rectangle_arg(const CDS_Grid& g, const RValue* a) {
    // a points at the first argument after the grid id, so the corners are script arguments 1 to
    // 4.
    return RGridArea::rectangle(g, int_arg(a, 0), int_arg(a, 1), int_arg(a, 2), int_arg(a, 3));
}
RGridArea disk_arg(const CDS_Grid& g, const RValue* a) {
    // The centre is read as integers, but the radius is read as a real.
    return RGridArea::circle(g, int_arg(a, 0), int_arg(a, 1), real_arg(a, 2));
}
using AreaArg = RGridArea (*)(const CDS_Grid&, const RValue*);

// Cell coordinates are in arguments 1 and 2 and the operand is in argument 3. ds_combine applies
// op to the cell in place, and a cell outside the grid is skipped silently.
template <GridOp op> void h_grid_cell(HANDLER_PARAMETERS) {
    CDS_Grid* g = get<CDS_Grid>(args, 0);
    if (!g) return;
    const int32_t x = int_arg(args, 1), y = int_arg(args, 2);
    if (g->inside(x, y)) ds_combine(g->at(x, y), args[3], op);
}

// The area's arguments follow the id; the value comes right after them.
template <GridOp op, AreaArg area, int value_arg> void h_grid_area(HANDLER_PARAMETERS) {
    CDS_Grid* g = get<CDS_Grid>(args, 0);
    if (!g) return;
    // value_arg is 5 for rectangles (id plus four corners) and 4 for disks (id plus centre and
    // radius).
    const RValue& v = args[value_arg];
    // The callback returns true to keep visiting, so op is applied to every cell the area yields.
    area(*g, args + 1).visit([&](int32_t x, int32_t y) {
        ds_combine(g->at(x, y), v, op);
        return true;
    });
}

// Unlike h_copy, nothing here stops dest and source from being the same grid.
template <GridOp op> void h_grid_grid_region(HANDLER_PARAMETERS) {
    CDS_Grid* dest = get<CDS_Grid>(args, 0);
    if (!dest) return;
    const CDS_Grid* source = get<CDS_Grid>(args, 1);
    if (!source) return;
    // Arguments 2 to 7 go to ds_grid_combine_region in the order the script gave them, with op
    // last.
    ds_grid_combine_region(*dest, *source, int_arg(args, 2), int_arg(args, 3), int_arg(args, 4),
                           int_arg(args, 5), int_arg(args, 6), int_arg(args, 7), op);
}

enum class Stat { sum, max, min, mean };

// The statistics are computed once over the area built from the arguments after the id. stat,
// fixed at compile time, picks which field is returned.
template <Stat stat, AreaArg area> void h_grid_stat(HANDLER_PARAMETERS) {
    const CDS_Grid* g = get<CDS_Grid>(args, 0);
    if (!g) return;
    const RGridStats st = ds_grid_stats(*g, area(*g, args + 1));
    switch (stat) {
    case Stat::sum:
        result.set_real(st.sum);
        break;
    case Stat::max:
        result.set_real(st.max);
        break;
    case Stat::min:
        result.set_real(st.min);
        break;
    case Stat::mean:
        // Unlike the other fields, the mean comes from calling mean() on the statistics.
        result.set_real(st.mean());
        break;
    }
}

enum class Find { exists, x, y };

// v sits right after the area arguments, at the same position h_grid_area uses.
template <Find find, AreaArg area, int value_arg> void h_grid_value(HANDLER_PARAMETERS) {
    const CDS_Grid* g = get<CDS_Grid>(args, 0);
    if (!g) return;
    const RValue& v = args[value_arg];
    area(*g, args + 1).visit([&](int32_t x, int32_t y) {
        // Cells that do not compare equal under ds_equal are passed over, and returning true keeps
        // the visit going.
        if (!ds_equal(g->at(x, y), v)) return true;
        // For the first matching cell visited, the script gets 1 for exists or that cell's x or y.
        // Returning false then ends the visit. If no cell matches, result stays unchanged.
        result.set_real(find == Find::exists ? 1 : (find == Find::x ? x : y));
        return false;
    });
}

// The order of this table fixes the functions' indexes.
const RFunctionEntry kFunctions[] = {
    {"ds_set_precision", h_set_precision, 1},

    {"ds_stack_create", h_create<CDS_Stack>, 0},
    {"ds_stack_destroy", h_destroy<CDS_Stack>, 1},
    {"ds_stack_clear", h_clear<CDS_Stack>, 1},
    {"ds_stack_copy", h_copy<CDS_Stack>, 2},
    {"ds_stack_size", h_size<CDS_Stack>, 1},
    {"ds_stack_empty", h_empty<CDS_Stack>, 1},
    {"ds_stack_push", ds_stack_push, 2},
    {"ds_stack_pop", ds_stack_pop, 1},
    {"ds_stack_top", ds_stack_top, 1},
    {"ds_stack_write", h_write<CDS_Stack>, 1},
    {"ds_stack_read", h_read<CDS_Stack>, 2},

    {"ds_queue_create", h_create<CDS_Queue>, 0},
    {"ds_queue_destroy", h_destroy<CDS_Queue>, 1},
    {"ds_queue_clear", h_clear<CDS_Queue>, 1},
    {"ds_queue_copy", h_copy<CDS_Queue>, 2},
    {"ds_queue_size", h_size<CDS_Queue>, 1},
    {"ds_queue_empty", h_empty<CDS_Queue>, 1},
    {"ds_queue_enqueue", ds_queue_enqueue, 2},
    {"ds_queue_dequeue", ds_queue_dequeue, 1},
    {"ds_queue_head", ds_queue_head, 1},
    {"ds_queue_tail", ds_queue_tail, 1},
    {"ds_queue_write", h_write<CDS_Queue>, 1},
    {"ds_queue_read", h_read<CDS_Queue>, 2},

    {"ds_list_create", h_create<CDS_List>, 0},
    {"ds_list_destroy", h_destroy<CDS_List>, 1},
    {"ds_list_clear", h_clear<CDS_List>, 1},
    {"ds_list_copy", h_copy<CDS_List>, 2},
    {"ds_list_size", h_size<CDS_List>, 1},
    {"ds_list_empty", h_empty<CDS_List>, 1},
    {"ds_list_add", ds_list_add, 2},
    {"ds_list_insert", ds_list_insert, 3},
    {"ds_list_replace", ds_list_replace, 3},
    {"ds_list_delete", ds_list_delete, 2},
    {"ds_list_find_index", ds_list_find_index, 2},
    {"ds_list_find_value", ds_list_find_value, 2},
    {"ds_list_sort", ds_list_sort, 2},
    {"ds_list_shuffle", ds_list_shuffle, 1},
    {"ds_list_write", h_write<CDS_List>, 1},
    {"ds_list_read", h_read<CDS_List>, 2},

    {"ds_map_create", h_create<CDS_Map>, 0},
    {"ds_map_destroy", h_destroy<CDS_Map>, 1},
    {"ds_map_clear", h_clear<CDS_Map>, 1},
    {"ds_map_copy", h_copy<CDS_Map>, 2},
    {"ds_map_size", h_size<CDS_Map>, 1},
    {"ds_map_empty", h_empty<CDS_Map>, 1},
    {"ds_map_add", ds_map_add, 3},
    {"ds_map_replace", ds_map_replace, 3},
    {"ds_map_delete", ds_map_delete, 2},
    {"ds_map_exists", ds_map_exists, 2},
    {"ds_map_find_value", ds_map_find_value, 2},
    {"ds_map_find_previous", ds_map_find_previous, 2},
    {"ds_map_find_next", ds_map_find_next, 2},
    {"ds_map_find_first", ds_map_find_first, 1},
    {"ds_map_find_last", ds_map_find_last, 1},
    {"ds_map_write", h_write<CDS_Map>, 1},
    {"ds_map_read", h_read<CDS_Map>, 2},

    {"ds_priority_create", h_create<CDS_Priority>, 0},
    {"ds_priority_destroy", h_destroy<CDS_Priority>, 1},
    {"ds_priority_clear", h_clear<CDS_Priority>, 1},
    {"ds_priority_copy", h_copy<CDS_Priority>, 2},
    {"ds_priority_size", h_size<CDS_Priority>, 1},
    {"ds_priority_empty", h_empty<CDS_Priority>, 1},
    {"ds_priority_add", ds_priority_add, 3},
    {"ds_priority_change_priority", ds_priority_change_priority, 3},
    {"ds_priority_find_priority", ds_priority_find_priority, 2},
    {"ds_priority_delete_value", ds_priority_delete_value, 2},
    {"ds_priority_delete_min", h_priority_extreme<true, false>, 1},
    {"ds_priority_find_min", h_priority_extreme<false, false>, 1},
    {"ds_priority_delete_max", h_priority_extreme<true, true>, 1},
    {"ds_priority_find_max", h_priority_extreme<false, true>, 1},
    {"ds_priority_write", h_write<CDS_Priority>, 1},
    {"ds_priority_read", h_read<CDS_Priority>, 2},

    {"ds_grid_create", ds_grid_create, 2},
    {"ds_grid_destroy", h_destroy<CDS_Grid>, 1},
    {"ds_grid_copy", h_copy<CDS_Grid>, 2},
    {"ds_grid_resize", ds_grid_resize, 3},
    {"ds_grid_width", ds_grid_width, 1},
    {"ds_grid_height", ds_grid_height, 1},
    {"ds_grid_clear", ds_grid_clear, 2},
    {"ds_grid_set", h_grid_cell<GridOp::set>, 4},
    {"ds_grid_add", h_grid_cell<GridOp::add>, 4},
    {"ds_grid_multiply", h_grid_cell<GridOp::multiply>, 4},
    {"ds_grid_set_region", h_grid_area<GridOp::set, rectangle_arg, 5>, 6},
    {"ds_grid_add_region", h_grid_area<GridOp::add, rectangle_arg, 5>, 6},
    {"ds_grid_multiply_region", h_grid_area<GridOp::multiply, rectangle_arg, 5>, 6},
    {"ds_grid_set_disk", h_grid_area<GridOp::set, disk_arg, 4>, 5},
    {"ds_grid_add_disk", h_grid_area<GridOp::add, disk_arg, 4>, 5},
    {"ds_grid_multiply_disk", h_grid_area<GridOp::multiply, disk_arg, 4>, 5},
    {"ds_grid_set_grid_region", h_grid_grid_region<GridOp::set>, 8},
    {"ds_grid_add_grid_region", h_grid_grid_region<GridOp::add>, 8},
    {"ds_grid_multiply_grid_region", h_grid_grid_region<GridOp::multiply>, 8},
    {"ds_grid_get", ds_grid_get, 3},
    {"ds_grid_get_sum", h_grid_stat<Stat::sum, rectangle_arg>, 5},
    {"ds_grid_get_max", h_grid_stat<Stat::max, rectangle_arg>, 5},
    {"ds_grid_get_min", h_grid_stat<Stat::min, rectangle_arg>, 5},
    {"ds_grid_get_mean", h_grid_stat<Stat::mean, rectangle_arg>, 5},
    {"ds_grid_get_disk_sum", h_grid_stat<Stat::sum, disk_arg>, 4},
    {"ds_grid_get_disk_max", h_grid_stat<Stat::max, disk_arg>, 4},
    {"ds_grid_get_disk_min", h_grid_stat<Stat::min, disk_arg>, 4},
    {"ds_grid_get_disk_mean", h_grid_stat<Stat::mean, disk_arg>, 4},
    {"ds_grid_value_exists", h_grid_value<Find::exists, rectangle_arg, 5>, 6},
    {"ds_grid_value_x", h_grid_value<Find::x, rectangle_arg, 5>, 6},
    {"ds_grid_value_y", h_grid_value<Find::y, rectangle_arg, 5>, 6},
    {"ds_grid_value_disk_exists", h_grid_value<Find::exists, disk_arg, 4>, 5},
    {"ds_grid_value_disk_x", h_grid_value<Find::x, disk_arg, 4>, 5},
    {"ds_grid_value_disk_y", h_grid_value<Find::y, disk_arg, 4>, 5},
    {"ds_grid_shuffle", ds_grid_shuffle, 1},
    {"ds_grid_write", h_write<CDS_Grid>, 1},
    {"ds_grid_read", h_read<CDS_Grid>, 2},
};

} // namespace

void register_data_structure_functions() {
    // The third field of each entry is the argument count. For example, ds_grid_set_region takes
    // 6: the id, four corners and the value that h_grid_area reads from index 5.
    register_functions(kFunctions);
}
