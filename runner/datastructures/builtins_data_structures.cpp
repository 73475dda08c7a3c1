#include "runner/datastructures/builtins_data_structures.h"

#include "runner/datastructures/data_structures.h"
#include "runner/script/error_reporting.h"
#include "runner/script/function_registry.h"

#include <memory>
#include <vector>

namespace {

// One table per kind. A new structure takes the lowest empty slot, else a new slot at the end;
// its id is the slot index. Slots are never removed, only emptied.
template <class T> class CDS_Table {
  public:
    int32_t add(std::unique_ptr<T> structure) {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (!m_slots[i]) {
                m_slots[i] = std::move(structure);
                return int32_t(i);
            }
        m_slots.push_back(std::move(structure));
        return int32_t(m_slots.size() - 1);
    }
    T* get(int32_t id) const {
        return id >= 0 && size_t(id) < m_slots.size() ? m_slots[size_t(id)].get() : nullptr;
    }
    void destroy(int32_t id) { m_slots[size_t(id)].reset(); }
    void clear() { m_slots.clear(); }

  private:
    std::vector<std::unique_ptr<T>> m_slots;
};

// Constant-initialised (an empty vector), so that reaching a table on every call needs no
// guard for a first-use initialisation.
template <class T> constinit CDS_Table<T> g_table;
template <class T> CDS_Table<T>& table() {
    return g_table<T>;
}

int32_t int_arg(const RValue& v) {
    return round_to_int(v.real());
}

// The structure an id argument names, or null after reporting that it does not exist.
template <class T> T* get(const RValue& id) {
    T* s = table<T>().get(int_arg(id));
    if (!s) action_error(kNoSuchStructure, false);
    return s;
}

void set_bool(RValue& result, bool b) {
    result.set_real(b ? 1 : 0);
}

// Every handler has the registry's shape; most use only some of the parameters.
#define HANDLER(name)                                                                              \
    void name(CInstance*, CInstance*, [[maybe_unused]] int argc, [[maybe_unused]] RValue& result,  \
              [[maybe_unused]] RValue* args)

// --- the functions every kind has ---

template <class T> HANDLER(h_create) {
    result.set_real(table<T>().add(std::make_unique<T>()));
}
template <class T> HANDLER(h_destroy) {
    if (get<T>(args[0])) table<T>().destroy(int_arg(args[0]));
}
template <class T> HANDLER(h_clear) {
    if (T* s = get<T>(args[0])) s->clear();
}
template <class T> HANDLER(h_copy) {
    T* dest = get<T>(args[0]);
    if (!dest) return;
    if (const T* source = get<T>(args[1]); source && source != dest) *dest = *source;
}
template <class T> HANDLER(h_size) {
    if (const T* s = get<T>(args[0])) result.set_real(s->size());
}
template <class T> HANDLER(h_empty) {
    if (const T* s = get<T>(args[0])) set_bool(result, s->size() == 0);
}
template <class T> HANDLER(h_write) {
    if (const T* s = get<T>(args[0])) {
        CStream stream;
        s->write(stream);
        result.set_string(stream.to_hex());
    }
}
// The string is decoded into a fresh structure that replaces the old content only when the
// whole string was right: a string of another kind is ignored, a damaged one reported.
template <class T> HANDLER(h_read) {
    T* s = get<T>(args[0]);
    if (!s) return;
    T fresh;
    try {
        CStream stream;
        stream.from_hex(args[1].str());
        if (!fresh.read(stream)) return;
    } catch (const StreamError&) {
        action_error(kCorruptStructureString, false);
        return;
    }
    *s = std::move(fresh);
}

HANDLER(h_set_precision) {
    ds_set_precision(args[0].real());
}

// --- stacks ---

HANDLER(ds_stack_push) {
    if (CDS_Stack* s = get<CDS_Stack>(args[0])) s->push(args[1]);
}
HANDLER(ds_stack_pop) {
    if (CDS_Stack* s = get<CDS_Stack>(args[0])) result = s->pop();
}
HANDLER(ds_stack_top) {
    if (const CDS_Stack* s = get<CDS_Stack>(args[0])) result = s->top();
}

// --- queues ---

HANDLER(ds_queue_enqueue) {
    if (CDS_Queue* q = get<CDS_Queue>(args[0])) q->enqueue(args[1]);
}
HANDLER(ds_queue_dequeue) {
    if (CDS_Queue* q = get<CDS_Queue>(args[0])) result = q->dequeue();
}
HANDLER(ds_queue_head) {
    if (const CDS_Queue* q = get<CDS_Queue>(args[0])) result = q->head();
}
HANDLER(ds_queue_tail) {
    if (const CDS_Queue* q = get<CDS_Queue>(args[0])) result = q->tail();
}

// --- lists ---

HANDLER(ds_list_add) {
    if (CDS_List* l = get<CDS_List>(args[0])) l->add(args[1]);
}
HANDLER(ds_list_insert) {
    if (CDS_List* l = get<CDS_List>(args[0])) l->insert(int_arg(args[1]), args[2]);
}
HANDLER(ds_list_replace) {
    if (CDS_List* l = get<CDS_List>(args[0])) l->replace(int_arg(args[1]), args[2]);
}
HANDLER(ds_list_delete) {
    if (CDS_List* l = get<CDS_List>(args[0])) l->remove(int_arg(args[1]));
}
HANDLER(ds_list_find_index) {
    if (const CDS_List* l = get<CDS_List>(args[0])) result.set_real(l->find_index(args[1]));
}
HANDLER(ds_list_find_value) {
    if (const CDS_List* l = get<CDS_List>(args[0])) result = l->find_value(int_arg(args[1]));
}
HANDLER(ds_list_sort) {
    if (CDS_List* l = get<CDS_List>(args[0])) l->sort(args[1].real() >= 0.5);
}
HANDLER(ds_list_shuffle) {
    if (CDS_List* l = get<CDS_List>(args[0])) l->shuffle();
}

// --- maps ---

void set_key(RValue& result, const CDS_Map::Entry* e) {
    if (e) result = e->key;
}

HANDLER(ds_map_add) {
    if (CDS_Map* m = get<CDS_Map>(args[0])) m->add(args[1], args[2]);
}
HANDLER(ds_map_replace) {
    if (CDS_Map* m = get<CDS_Map>(args[0])) m->replace(args[1], args[2]);
}
HANDLER(ds_map_delete) {
    if (CDS_Map* m = get<CDS_Map>(args[0])) m->remove(args[1]);
}
HANDLER(ds_map_exists) {
    if (const CDS_Map* m = get<CDS_Map>(args[0])) set_bool(result, m->exists(args[1]));
}
HANDLER(ds_map_find_value) {
    if (const CDS_Map* m = get<CDS_Map>(args[0]))
        if (const CDS_Map::Entry* e = m->find(args[1])) result = e->value;
}
HANDLER(ds_map_find_previous) {
    if (const CDS_Map* m = get<CDS_Map>(args[0])) set_key(result, m->find_previous(args[1]));
}
HANDLER(ds_map_find_next) {
    if (const CDS_Map* m = get<CDS_Map>(args[0])) set_key(result, m->find_next(args[1]));
}
HANDLER(ds_map_find_first) {
    if (const CDS_Map* m = get<CDS_Map>(args[0])) set_key(result, m->first());
}
HANDLER(ds_map_find_last) {
    if (const CDS_Map* m = get<CDS_Map>(args[0])) set_key(result, m->last());
}

// --- priority queues ---

HANDLER(ds_priority_add) {
    if (CDS_Priority* p = get<CDS_Priority>(args[0])) p->add(args[1], args[2]);
}
HANDLER(ds_priority_change_priority) {
    if (CDS_Priority* p = get<CDS_Priority>(args[0])) p->change_priority(args[1], args[2]);
}
HANDLER(ds_priority_find_priority) {
    if (const CDS_Priority* p = get<CDS_Priority>(args[0])) result = p->find_priority(args[1]);
}
HANDLER(ds_priority_delete_value) {
    if (CDS_Priority* p = get<CDS_Priority>(args[0])) p->delete_value(args[1]);
}
// find_min / find_max (take = false) and delete_min / delete_max (take = true).
template <bool take, bool greatest> HANDLER(h_priority_extreme) {
    CDS_Priority* p = get<CDS_Priority>(args[0]);
    if (!p) return;
    const int32_t i = greatest ? p->find_max() : p->find_min();
    if (i < 0) return;
    result = p->value(i);
    if (take) p->remove(i);
}

// --- grids ---

HANDLER(ds_grid_create) {
    const int32_t w = int_arg(args[0]), h = int_arg(args[1]);
    if (!CDS_Grid::valid_size(w, h)) {
        action_error(kBadGridSize, false);
        result.set_real(-1);
        return;
    }
    result.set_real(table<CDS_Grid>().add(std::make_unique<CDS_Grid>(w, h)));
}
HANDLER(ds_grid_resize) {
    CDS_Grid* g = get<CDS_Grid>(args[0]);
    if (!g) return;
    const int32_t w = int_arg(args[1]), h = int_arg(args[2]);
    if (!CDS_Grid::valid_size(w, h))
        action_error(kBadGridSize, false);
    else
        g->resize(w, h);
}
HANDLER(ds_grid_width) {
    if (const CDS_Grid* g = get<CDS_Grid>(args[0])) result.set_real(g->width());
}
HANDLER(ds_grid_height) {
    if (const CDS_Grid* g = get<CDS_Grid>(args[0])) result.set_real(g->height());
}
HANDLER(ds_grid_clear) {
    if (CDS_Grid* g = get<CDS_Grid>(args[0])) g->fill(args[1]);
}
HANDLER(ds_grid_get) {
    const CDS_Grid* g = get<CDS_Grid>(args[0]);
    if (!g) return;
    const int32_t x = int_arg(args[1]), y = int_arg(args[2]);
    if (g->inside(x, y)) result = g->at(x, y);
}
HANDLER(ds_grid_shuffle) {
    if (CDS_Grid* g = get<CDS_Grid>(args[0])) g->shuffle();
}

// Areas given by arguments: a rectangle (x1, y1, x2, y2) or a disk (xm, ym, r).
RGridArea rectangle_arg(const CDS_Grid& g, const RValue* a) {
    return RGridArea::rectangle(g, int_arg(a[0]), int_arg(a[1]), int_arg(a[2]), int_arg(a[3]));
}
RGridArea disk_arg(const CDS_Grid& g, const RValue* a) {
    return RGridArea::circle(g, int_arg(a[0]), int_arg(a[1]), a[2].real());
}
using AreaArg = RGridArea (*)(const CDS_Grid&, const RValue*);

template <GridOp op> HANDLER(h_grid_cell) {
    CDS_Grid* g = get<CDS_Grid>(args[0]);
    if (!g) return;
    const int32_t x = int_arg(args[1]), y = int_arg(args[2]);
    if (g->inside(x, y)) ds_combine(g->at(x, y), args[3], op);
}

// The area's arguments follow the id; the value comes right after them.
template <GridOp op, AreaArg area, int value_arg> HANDLER(h_grid_area) {
    CDS_Grid* g = get<CDS_Grid>(args[0]);
    if (!g) return;
    const RValue& v = args[value_arg];
    area(*g, args + 1).visit([&](int32_t x, int32_t y) {
        ds_combine(g->at(x, y), v, op);
        return true;
    });
}

template <GridOp op> HANDLER(h_grid_grid_region) {
    CDS_Grid* dest = get<CDS_Grid>(args[0]);
    if (!dest) return;
    const CDS_Grid* source = get<CDS_Grid>(args[1]);
    if (!source) return;
    ds_grid_combine_region(*dest, *source, int_arg(args[2]), int_arg(args[3]), int_arg(args[4]),
                           int_arg(args[5]), int_arg(args[6]), int_arg(args[7]), op);
}

enum class Stat { sum, max, min, mean };

template <Stat stat, AreaArg area> HANDLER(h_grid_stat) {
    const CDS_Grid* g = get<CDS_Grid>(args[0]);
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
        result.set_real(st.mean());
        break;
    }
}

enum class Find { exists, x, y };

template <Find find, AreaArg area, int value_arg> HANDLER(h_grid_value) {
    const CDS_Grid* g = get<CDS_Grid>(args[0]);
    if (!g) return;
    const RValue& v = args[value_arg];
    area(*g, args + 1).visit([&](int32_t x, int32_t y) {
        if (!ds_equal(g->at(x, y), v)) return true;
        result.set_real(find == Find::exists ? 1 : (find == Find::x ? x : y));
        return false;
    });
}

#undef HANDLER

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
    register_functions(kFunctions);
}

void reset_data_structures() {
    table<CDS_Stack>().clear();
    table<CDS_Queue>().clear();
    table<CDS_List>().clear();
    table<CDS_Map>().clear();
    table<CDS_Priority>().clear();
    table<CDS_Grid>().clear();
    ds_set_precision(kDefaultPrecision);
}
