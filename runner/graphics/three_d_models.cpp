/*
 * A model is a list of records, each a type and a fixed array of values. Drawing replays them:
 * primitive begin and end and vertex records go through the 3D batch, and solid records through
 * the solid functions, with every position shifted by the given offset. The text form is the mark
 * 100, the record count, then one line per record with its type and every value at four decimals.
 * Loading parses the whole text and fills the model only when every record reads back. The model
 * list lives in the graphics state, and a destroyed model's slot is reused.
 */
#include "runner/graphics/three_d_models.h"

#include "runner/graphics/drawing.h"
#include "runner/graphics/graphics_state.h"
#include "runner/graphics/three_d_mode.h"
#include "runner/graphics/three_d_solids.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

// The first number of every model file.
constexpr double kModelFileMark = 100;

// These three tests decide the layout of a vertex record's values after x, y, z: normal, then
// texture coordinates, then colour.
bool has_normal(int type) {
    return type >= 6;
}
bool has_texture(int type) {
    return type == 4 || type == 5 || type == 8 || type == 9;
}
bool has_color(int type) {
    return type % 2 == 1;
}

// The numbers of the text form, separated by blanks and line ends. Parsing with from_chars
// reads a point as the decimal separator whatever the locale.
class NumberReader {
  public:
    explicit NumberReader(std::string_view text) : m_text(text) {}
    // Blanks are skipped first, and a number must end at a blank or at the end of the text, so
    // "12abc" fails. from_chars takes no leading '+', so "+1" also fails.
    bool next(double& out) {
        while (m_at < m_text.size() && is_space(m_text[m_at]))
            ++m_at;
        if (m_at == m_text.size()) return false;
        const char* first = m_text.data() + m_at;
        const char* last = m_text.data() + m_text.size();
        auto [end, ec] = std::from_chars(first, last, out);
        if (ec != std::errc() || (end != last && !is_space(*end))) return false;
        m_at = size_t(end - m_text.data());
        // Infinities and NaN are read but then refused.
        return std::isfinite(out);
    }

  private:
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    std::string_view m_text;
    size_t m_at = 0;
};

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

} // namespace

int record_value_count(int type) {
    // For a vertex record of type 7, the tests above give a normal and a colour but no texture
    // coordinates: 3 + 3 + 2 = 8 values. Any unknown type counts 0.
    if (type == record_primitive_begin) return 1;
    if (type == record_primitive_end) return 0;
    if (type >= record_vertex && type <= record_vertex_normal_texture_color)
        return 3 + (has_normal(type) ? 3 : 0) + (has_texture(type) ? 2 : 0) +
               (has_color(type) ? 2 : 0);
    if (type == record_cylinder || type == record_cone) return 10;
    if (type == record_ellipsoid) return 9;
    if (type >= record_block && type <= record_floor) return 8;
    return 0;
}

device::Vertex3D record_vertex_of(int type, const double* values, uint32_t draw_color) {
    // Normal and texture coordinates start at 0, and the colour at draw_color unless the record
    // carries its own.
    device::Vertex3D v{
        float(values[0]), float(values[1]), float(values[2]), 0, 0, 0, draw_color, 0, 0};
    int at = 3;
    if (has_normal(type)) {
        v.nx = float(values[at]);
        v.ny = float(values[at + 1]);
        v.nz = float(values[at + 2]);
        at += 3;
    }
    if (has_texture(type)) {
        v.u = float(values[at]);
        v.v = float(values[at + 1]);
        at += 2;
    }
    if (has_color(type))
        v.color = vertex_color(int32_t(std::clamp(values[at], -2147483648.0, 2147483647.0)),
                               values[at + 1]);
    return v;
}

void record_draw_solid(int type, const double* values, int texture, double x, double y, double z) {
    // Both corners of the box are shifted by the drawing position.
    const RSolidBox box{values[0] + x, values[1] + y, values[2] + z,
                        values[3] + x, values[4] + y, values[5] + z};
    const double h = values[6], v = values[7];
    // Step counts are rounded, then clamped to ±1e9 so the int conversion stays in range.
    auto steps = [](double s) { return int(std::clamp(std::nearbyint(s), -1e9, 1e9)); };
    // Types that name no solid draw nothing.
    switch (type) {
    case record_block:
        return solid_block(box, texture, h, v);
    case record_cylinder:
        // The flag counts as set from 0.5 up.
        return solid_cylinder(box, texture, h, v, values[8] >= 0.5, steps(values[9]));
    case record_cone:
        return solid_cone(box, texture, h, v, values[8] >= 0.5, steps(values[9]));
    case record_ellipsoid:
        return solid_ellipsoid(box, texture, h, v, steps(values[8]));
    case record_wall:
        return solid_wall(box, texture, h, v);
    case record_floor:
        return solid_floor(box, texture, h, v);
    }
}

void C3DModel::add(int type, const double* values, int count) {
    R3DModelRecord r;
    r.type = type;
    // Values beyond kRecordValues are dropped.
    std::copy_n(values, std::min(count, kRecordValues), r.values);
    m_records.push_back(r);
}

void C3DModel::draw(double x, double y, double z, int texture) const {
    for (const R3DModelRecord& r : m_records) {
        if (r.type == record_primitive_begin) {
            // The kind is clamped to 0 to 6; a kind of 0 makes the matching end draw nothing.
            three_d_primitive_begin(int(std::clamp(r.values[0], 0.0, 6.0)), texture);
        } else if (r.type == record_primitive_end) {
            three_d_primitive_end();
        } else if (r.type <= record_vertex_normal_texture_color) {
            // Vertices without a colour of their own take the draw colour current at draw time,
            // not at build time.
            device::Vertex3D v = record_vertex_of(r.type, r.values, draw_vertex_argb());
            // The offset is added after the narrowing to float.
            v.x += float(x);
            v.y += float(y);
            v.z += float(z);
            three_d_primitive_vertex(v);
        } else {
            record_draw_solid(r.type, r.values, texture, x, y, z);
        }
    }
}

std::string C3DModel::to_text() const {
    // The mark and the record count come first, each on its own line.
    std::string out = "100\n" + std::to_string(m_records.size()) + "\n";
    char number[64];
    for (const R3DModelRecord& r : m_records) {
        out += std::to_string(r.type);
        for (double v : r.values) {
            // to_chars writes a point whatever the locale, so a saved model always loads back.
            auto [end, ec] =
                std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, 4);
            out += ' ';
            out.append(number, ec == std::errc() ? end : number);
        }
        out += '\n';
    }
    return out;
}

bool C3DModel::from_text(std::string_view text, std::string* error) {
    // Cleared first, so a failed parse leaves the model empty.
    m_records.clear();
    NumberReader in(text);
    double mark = 0, count = 0;
    // The mark must be exactly 100.
    if (!in.next(mark) || mark != kModelFileMark) return fail(error, "not a model file");
    // The count must be a whole number of 0 or more.
    if (!in.next(count) || count < 0 || count != std::floor(count))
        return fail(error, "bad record count");
    std::vector<R3DModelRecord> records;
    for (double i = 0; i < count; ++i) {
        R3DModelRecord r;
        double type = 0;
        bool ok =
            in.next(type) && type == std::floor(type) && type >= 0 && type <= double(record_floor);
        r.type = ok ? int32_t(type) : 0;
        // Every record carries all kRecordValues numbers, whatever its type uses; reading stops at
        // the first failure.
        for (double& v : r.values)
            ok = ok && in.next(v);
        // Records are numbered from 1 in the message.
        if (!ok) return fail(error, "record " + std::to_string(records.size() + 1) + " is damaged");
        records.push_back(r);
    }
    // The parsed records replace the model only here, after all of them have been read.
    m_records = std::move(records);
    return true;
}

bool C3DModel::save(const std::string& file_name) const {
    std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
    out << to_text();
    // The result is the stream state after the write, so a failed open or write gives false.
    return bool(out);
}

bool C3DModel::load(const std::string& file_name, std::string* error) {
    m_records.clear();
    std::ifstream in(file_name, std::ios::binary);
    if (!in) return fail(error, "cannot open " + file_name);
    // Reads the whole file before any parsing.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(error, "cannot read " + file_name);
    return from_text(text, error);
}

// --- the model list ---

int model_create() {
    auto& models = graphics_state().three_d.models;
    // The first null slot is reused, so destroying model 1 of 0 to 2 makes the next model 1; other
    // indices never move.
    auto free_slot = std::find(models.begin(), models.end(), nullptr);
    const int index = int(free_slot - models.begin());
    if (free_slot == models.end())
        models.push_back(std::make_unique<C3DModel>());
    else
        *free_slot = std::make_unique<C3DModel>();
    return index;
}

void model_destroy(int index) {
    // Only the slot's model is released; the slot stays, holding null, for reuse.
    if (model_get(index)) graphics_state().three_d.models[size_t(index)].reset();
}

C3DModel* model_get(int index) {
    auto& models = graphics_state().three_d.models;
    // Out-of-range indices and destroyed slots both give null.
    if (index < 0 || index >= int(models.size())) return nullptr;
    return models[size_t(index)].get();
}
