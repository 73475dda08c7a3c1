/*
 * Binds the script's 3D built-ins to the mode, primitive, projection, transform, light and model
 * modules. Vertex, solid and model-record entries are generated by templates keyed on a record
 * type. Each template takes its argument count from record_value_count and copies that many reals
 * into a zeroed array of kRecordValues doubles. Transform functions pair a matrix builder with
 * either world_set or world_add. Model functions resolve their first argument with model_get and
 * do nothing, or return false, when it yields no model.
 */
#include "runner/graphics/builtins_three_d.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_device.h"
#include "runner/graphics/three_d_mode.h"
#include "runner/graphics/three_d_models.h"
#include "runner/script/builtin_args.h"
#include "runner/script/function_registry.h"

namespace {

// The values of arguments first .. first + count - 1.
void read_values(const RValue* args, int first, int count, double out[kRecordValues]) {
    // Writes out[0..count-1] from args[first..first+count-1]; out has room for only kRecordValues
    // entries, so count must not exceed that.
    for (int i = 0; i < count; ++i)
        out[i] = real_arg(args, first + i);
}

// d3d_vertex_*: the arguments are the values of the vertex record of the same type.
template <int Type> void f_vertex(HANDLER_PARAMETERS) {
    // Zero-initialised so any slots past this record's value count are 0 rather than indeterminate
    // when the whole array is handed on.
    double values[kRecordValues] = {};
    read_values(args, 0, record_value_count(Type), values);
    // The vertex colour always comes from draw_vertex_argb(), so the vertex functions carry no
    // colour of their own in values.
    three_d_primitive_vertex(record_vertex_of(Type, values, draw_vertex_argb()));
}

// d3d_draw_*: the box, the texture, then the rest of the solid record's values.
template <int Type> void f_draw_solid(HANDLER_PARAMETERS) {
    double values[kRecordValues] = {};
    // The texture sits at args[6], between the six box values and the rest, so values is filled in
    // two runs. For a record with 8 values, args[0..5] go to values[0..5] and args[7..8] go to
    // values[6..7], and the call takes 9 arguments.
    read_values(args, 0, 6, values);
    read_values(args, 7, record_value_count(Type) - 6, values + 6);
    record_draw_solid(Type, values, int_arg(args, 6));
}

// d3d_model_*: the model, then the values of the record; nothing when it is not a model.
template <int Type> void f_model_add(HANDLER_PARAMETERS) {
    // A handle that model_get does not resolve makes the call a no-op, with no values read.
    C3DModel* model = model_get(int_arg(args, 0));
    if (!model) return;
    double values[kRecordValues] = {};
    read_values(args, 1, record_value_count(Type), values);
    // The record's values start at args[1] because args[0] is the model handle.
    model->add(Type, values, record_value_count(Type));
}

// The vertex functions take exactly the record's values, since the colour comes from draw state.
template <int Type> RFunctionEntry vertex_entry(const char* name) {
    return {name, f_vertex<Type>, record_value_count(Type)};
}
// One extra argument beyond the record: the texture at args[6].
template <int Type> RFunctionEntry solid_entry(const char* name) {
    return {name, f_draw_solid<Type>, record_value_count(Type) + 1};
}
// One extra argument beyond the record: the model handle at args[0].
template <int Type> RFunctionEntry model_entry(const char* name) {
    return {name, f_model_add<Type>, record_value_count(Type) + 1};
}

void f_set_projection(HANDLER_PARAMETERS) {
    // Nine reals in order: eye position, target point, then up vector, three each.
    const double from[3] = {real_arg(args, 0), real_arg(args, 1), real_arg(args, 2)};
    const double to[3] = {real_arg(args, 3), real_arg(args, 4), real_arg(args, 5)};
    const double up[3] = {real_arg(args, 6), real_arg(args, 7), real_arg(args, 8)};
    three_d_look_at(from, to, up);
}

// Ortho and perspective share this; the five arguments pass straight through and only the flag
// differs.
void f_view_projection(HANDLER_PARAMETERS, bool perspective) {
    set_view_projection(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2), real_arg(args, 3),
                        real_arg(args, 4), perspective);
}

// The matrices of the transform functions, from their arguments.
RMatrix translation(const RValue* args) {
    return matrix_translation(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
}
RMatrix scaling(const RValue* args) {
    return matrix_scaling(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2));
}
template <int Axis> RMatrix rotation(const RValue* args) {
    // Each comparison becomes 1 or 0, so rotation<0> passes the unit axis (1, 0, 0) with args[0]
    // as the angle.
    return matrix_rotation(Axis == 0, Axis == 1, Axis == 2, real_arg(args, 0));
}
RMatrix rotation_axis(const RValue* args) {
    return matrix_rotation(real_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                           real_arg(args, 3));
}
// Make turns the arguments into a matrix first; the set form passes it to world_set and the add
// form to world_add.
template <RMatrix (*Make)(const RValue*)> void f_transform_set(HANDLER_PARAMETERS) {
    world_set(Make(args));
}
template <RMatrix (*Make)(const RValue*)> void f_transform_add(HANDLER_PARAMETERS) {
    world_add(Make(args));
}

void f_model_load(HANDLER_PARAMETERS) {
    C3DModel* model = model_get(int_arg(args, 0));
    // The && short-circuits, so load is never called on a null model and a missing model yields
    // false.
    set_bool(result, model && model->load(file_arg(args, 1), nullptr));
}

void f_model_save(HANDLER_PARAMETERS) {
    const C3DModel* model = model_get(int_arg(args, 0));
    // Like load: false without calling save when the handle resolves to no model.
    set_bool(result, model && model->save(file_arg(args, 1)));
}

void f_model_draw(HANDLER_PARAMETERS) {
    // Draws with three reals from args[1..3] and an int from args[4]; an unresolved handle does
    // nothing and sets no result.
    if (const C3DModel* model = model_get(int_arg(args, 0)))
        model->draw(real_arg(args, 1), real_arg(args, 2), real_arg(args, 3), int_arg(args, 4));
}

// Vertex templates use record types 2 to 9, and the model vertex entries below reuse those same
// numbers, so d3d_vertex_* and d3d_model_vertex_* share record layouts and argument counts.
const RFunctionEntry kThreeDFunctions[] = {
    {"d3d_start", [](HANDLER_PARAMETERS) { set_bool(result, three_d_set_mode(true)); }, 0},
    {"d3d_end", [](HANDLER_PARAMETERS) { set_bool(result, three_d_set_mode(false)); }, 0},
    {"d3d_set_perspective", [](HANDLER_PARAMETERS) { three_d_set_perspective(bool_arg(args, 0)); },
     1},
    {"d3d_set_hidden", [](HANDLER_PARAMETERS) { three_d_set_hidden(bool_arg(args, 0)); }, 1},
    {"d3d_set_depth", [](HANDLER_PARAMETERS) { draw_set_depth(real_arg(args, 0)); }, 1},
    {"d3d_set_lighting", [](HANDLER_PARAMETERS) { three_d_set_lighting(bool_arg(args, 0)); }, 1},
    {"d3d_set_shading", [](HANDLER_PARAMETERS) { three_d_set_shading(bool_arg(args, 0)); }, 1},
    {"d3d_set_fog",
     [](HANDLER_PARAMETERS) {
         three_d_set_fog(bool_arg(args, 0), int_arg(args, 1), real_arg(args, 2), real_arg(args, 3));
     },
     4},
    {"d3d_set_culling", [](HANDLER_PARAMETERS) { three_d_set_culling(bool_arg(args, 0)); }, 1},
    {"d3d_primitive_begin",
     [](HANDLER_PARAMETERS) { three_d_primitive_begin(int_arg(args, 0), -1); }, 1},
    {"d3d_primitive_begin_texture",
     [](HANDLER_PARAMETERS) { three_d_primitive_begin(int_arg(args, 0), int_arg(args, 1)); }, 2},
    {"d3d_primitive_end", [](HANDLER_PARAMETERS) { three_d_primitive_end(); }, 0},
    vertex_entry<2>("d3d_vertex"),
    vertex_entry<3>("d3d_vertex_color"),
    vertex_entry<4>("d3d_vertex_texture"),
    vertex_entry<5>("d3d_vertex_texture_color"),
    vertex_entry<6>("d3d_vertex_normal"),
    vertex_entry<7>("d3d_vertex_normal_color"),
    vertex_entry<8>("d3d_vertex_normal_texture"),
    vertex_entry<9>("d3d_vertex_normal_texture_color"),
    solid_entry<record_block>("d3d_draw_block"),
    solid_entry<record_cylinder>("d3d_draw_cylinder"),
    solid_entry<record_cone>("d3d_draw_cone"),
    solid_entry<record_ellipsoid>("d3d_draw_ellipsoid"),
    solid_entry<record_wall>("d3d_draw_wall"),
    solid_entry<record_floor>("d3d_draw_floor"),
    {"d3d_set_projection", f_set_projection, 9},
    {"d3d_set_projection_ext",
     [](HANDLER_PARAMETERS) {
         // The first nine arguments go through f_set_projection, then args[9..12] go to the
         // perspective projection, so the look-at is set before it.
         f_set_projection(self, other, argc, result, args);
         three_d_set_perspective_projection(real_arg(args, 9), real_arg(args, 10),
                                            real_arg(args, 11), real_arg(args, 12));
     },
     13},
    {"d3d_set_projection_ortho",
     [](HANDLER_PARAMETERS) { f_view_projection(self, other, argc, result, args, false); }, 5},
    {"d3d_set_projection_perspective",
     [](HANDLER_PARAMETERS) { f_view_projection(self, other, argc, result, args, true); }, 5},
    {"d3d_transform_set_identity", [](HANDLER_PARAMETERS) { world_set(matrix_identity()); }, 0},
    {"d3d_transform_set_translation", f_transform_set<translation>, 3},
    {"d3d_transform_set_scaling", f_transform_set<scaling>, 3},
    {"d3d_transform_set_rotation_x", f_transform_set<rotation<0>>, 1},
    {"d3d_transform_set_rotation_y", f_transform_set<rotation<1>>, 1},
    {"d3d_transform_set_rotation_z", f_transform_set<rotation<2>>, 1},
    {"d3d_transform_set_rotation_axis", f_transform_set<rotation_axis>, 4},
    {"d3d_transform_add_translation", f_transform_add<translation>, 3},
    {"d3d_transform_add_scaling", f_transform_add<scaling>, 3},
    {"d3d_transform_add_rotation_x", f_transform_add<rotation<0>>, 1},
    {"d3d_transform_add_rotation_y", f_transform_add<rotation<1>>, 1},
    {"d3d_transform_add_rotation_z", f_transform_add<rotation<2>>, 1},
    {"d3d_transform_add_rotation_axis", f_transform_add<rotation_axis>, 4},
    {"d3d_transform_stack_clear", [](HANDLER_PARAMETERS) { world_stack_clear(); }, 0},
    {"d3d_transform_stack_empty", [](HANDLER_PARAMETERS) { set_bool(result, world_stack_empty()); },
     0},
    {"d3d_transform_stack_push", [](HANDLER_PARAMETERS) { set_bool(result, world_stack_push()); },
     0},
    {"d3d_transform_stack_pop", [](HANDLER_PARAMETERS) { set_bool(result, world_stack_pop()); }, 0},
    {"d3d_transform_stack_top", [](HANDLER_PARAMETERS) { set_bool(result, world_stack_top()); }, 0},
    {"d3d_transform_stack_discard",
     [](HANDLER_PARAMETERS) { set_bool(result, world_stack_discard()); }, 0},
    {"d3d_light_define_direction",
     [](HANDLER_PARAMETERS) {
         three_d_light_direction(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                                 real_arg(args, 3), int_arg(args, 4));
     },
     5},
    {"d3d_light_define_point",
     [](HANDLER_PARAMETERS) {
         three_d_light_point(int_arg(args, 0), real_arg(args, 1), real_arg(args, 2),
                             real_arg(args, 3), real_arg(args, 4), int_arg(args, 5));
     },
     6},
    {"d3d_light_enable",
     [](HANDLER_PARAMETERS) { three_d_light_enable(int_arg(args, 0), bool_arg(args, 1)); }, 2},
    {"d3d_model_create", [](HANDLER_PARAMETERS) { result.set_real(model_create()); }, 0},
    {"d3d_model_destroy", [](HANDLER_PARAMETERS) { model_destroy(int_arg(args, 0)); }, 1},
    {"d3d_model_clear",
     [](HANDLER_PARAMETERS) {
         // Clears only a model the handle resolves to; an unknown handle is ignored.
         if (C3DModel* model = model_get(int_arg(args, 0))) model->clear();
     },
     1},
    {"d3d_model_load", f_model_load, 2},
    {"d3d_model_save", f_model_save, 2},
    {"d3d_model_draw", f_model_draw, 5},
    model_entry<record_primitive_begin>("d3d_model_primitive_begin"),
    model_entry<record_primitive_end>("d3d_model_primitive_end"),
    model_entry<2>("d3d_model_vertex"),
    model_entry<3>("d3d_model_vertex_color"),
    model_entry<4>("d3d_model_vertex_texture"),
    model_entry<5>("d3d_model_vertex_texture_color"),
    model_entry<6>("d3d_model_vertex_normal"),
    model_entry<7>("d3d_model_vertex_normal_color"),
    model_entry<8>("d3d_model_vertex_normal_texture"),
    model_entry<9>("d3d_model_vertex_normal_texture_color"),
    model_entry<record_block>("d3d_model_block"),
    model_entry<record_cylinder>("d3d_model_cylinder"),
    model_entry<record_cone>("d3d_model_cone"),
    model_entry<record_ellipsoid>("d3d_model_ellipsoid"),
    model_entry<record_wall>("d3d_model_wall"),
    model_entry<record_floor>("d3d_model_floor"),
};

} // namespace

void register_three_d_functions() {
    // Registers the whole table in one call.
    register_functions(kThreeDFunctions);
}
