#pragma once
// Values of the scripting language and the lists that store variables.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of a string value. Copies of a value share one body, counted by refs; a change
// through str_mut() or a set_ call first takes a body of its own when the text is shared
// (copy on write), so copying a value never copies its text. Bodies are recycled through a
// free list so short strings do not reach the allocator.
struct RStringBody {
    std::string text;
    uint32_t refs = 1;
    RStringBody* next_free = nullptr;
};

// The text every value without a body reads.
inline const std::string g_empty_text;

// The language's one value type: a real or a byte string. Both fields exist in every value
// (numeric parameters of built-ins read the real field, text parameters the string field),
// and copying copies both. Touch it only through these accessors so the layout can change.
// The layout is 16 bytes, like a Lua value: the real, and the string body's address with the
// kind in its lowest bit (bodies are aligned, so that bit is free). No body means the empty
// text, so reals never allocate.
class RValue {
  public:
    enum Kind : int32_t { kReal = 0, kString = 1 };

    RValue() = default;
    RValue(double r) : m_real(r) {}
    RValue(std::string s) { set_string(std::move(s)); }
    RValue(std::string_view s) { set_string(s); }
    RValue(const char* s) { set_string(std::string_view(s)); }
    RValue(const RValue& o) : m_real(o.m_real), m_bits(o.m_bits) {
        if (RStringBody* b = body()) ++b->refs;
    }
    // A moved-from value keeps its kind and real and loses its text.
    RValue(RValue&& o) noexcept : m_real(o.m_real), m_bits(o.m_bits) { o.m_bits &= kKindBit; }
    RValue& operator=(RValue&& o) noexcept {
        if (this != &o) {
            drop();
            m_real = o.m_real;
            m_bits = o.m_bits;
            o.m_bits &= kKindBit;
        }
        return *this;
    }
    // Copying a value without text over another is the hot case: two words, no body to
    // count, inline wherever a value is copied; the rest is out of line.
    [[gnu::always_inline]] RValue& operator=(const RValue& o) {
        if (!copies_plainly(o)) [[unlikely]]
            return copy_with_text(o);
        m_real = o.m_real;
        m_bits = o.m_bits;
        return *this;
    }
    // Whether copying o over this value is two plain words: neither has text nor is the mark
    // of an unwritten local.
    bool copies_plainly(const RValue& o) const { return (m_bits | o.m_bits) <= kKindBit; }
    ~RValue() { drop(); }

    // The mark of a local variable not yet written, which only the executor's frame holds: a
    // string kind without text, so that every real fast path refuses it and the slow path
    // reads the variable the general way (an error, or the real 0).
    static RValue unwritten_local() {
        RValue v;
        v.m_bits = kUnwrittenBits;
        return v;
    }
    bool is_unwritten_local() const { return m_bits == kUnwrittenBits; }

    Kind kind() const { return static_cast<Kind>(m_bits & kKindBit); }
    bool is_real() const { return (m_bits & kKindBit) == 0; }
    bool is_string() const { return (m_bits & kKindBit) != 0; }

    double real() const { return m_real; }
    // Valid until the value is next changed or destroyed.
    const std::string& str() const {
        const RStringBody* b = body();
        return b ? b->text : g_empty_text;
    }
    // The text to change in place (the kind stays as it is).
    std::string& str_mut() {
        RStringBody* b = body();
        if (!b || b->refs > 1) b = own_body();
        return b->text;
    }

    // Becomes a fresh real, without text.
    void reset_real(double r) {
        drop();
        m_bits = 0;
        m_real = r;
    }
    // Whether any of count values holds a string body (which reset_real() would let go of):
    // one test for a whole frame of registers, which seldom hold text when it ends.
    static bool any_holds_text(const RValue* values, size_t count) {
        uintptr_t bits = 0;
        size_t i = 0;
        for (; i + 2 <= count; i += 2) // two at a time: half the loop's own instructions
            bits |= values[i].m_bits | values[i + 1].m_bits;
        if (i < count) bits |= values[i].m_bits;
        return (bits & ~kTagBits) != 0;
    }
    // The real of a value that is a real changes (set_real without its kind to clear).
    void change_real(double r) { m_real = r; }
    // The real changes; the text stays (a value carries both).
    void set_real(double r) {
        m_bits &= ~kKindBit;
        m_real = r;
    }
    void set_string(std::string_view s) {
        RStringBody* b = body();
        if (b && b->refs == 1)
            b->text.assign(s.data(), s.size());
        else
            replace_text(s);
        m_bits |= kKindBit;
    }
    void set_string(std::string&& s) {
        RStringBody* b = body();
        if (b && b->refs == 1)
            b->text = std::move(s);
        else
            replace_text(std::move(s));
        m_bits |= kKindBit;
    }
    // Raw field writes for stored records that carry all three fields.
    void set_raw(Kind k, double r, std::string s) {
        set_string(std::move(s));
        m_real = r;
        m_bits = (m_bits & ~kKindBit) | static_cast<uintptr_t>(k == kString);
    }

  private:
    static constexpr uintptr_t kKindBit = 1;
    // Bodies are aligned to 8 bytes, so the next bit is free for the unwritten mark.
    static constexpr uintptr_t kUnwrittenBit = 2;
    static constexpr uintptr_t kUnwrittenBits = kUnwrittenBit | kKindBit;
    static constexpr uintptr_t kTagBits = kUnwrittenBits;

    RStringBody* body() const { return reinterpret_cast<RStringBody*>(m_bits & ~kTagBits); }
    void drop() {
        if (RStringBody* b = body())
            if (--b->refs == 0) release_body(b);
    }
    // Out of line: the paths that take a new body (value.cpp).
    RStringBody* own_body();
    void replace_text(std::string_view s);
    void replace_text(std::string&& s);
    static void release_body(RStringBody* b);
    RValue& copy_with_text(const RValue& o);

    double m_real = 0.0;
    uintptr_t m_bits = 0; // RStringBody* | unwritten mark | kind
};

// Integers of the language: the nearest integer, halves to the even neighbour. Values below
// 2^51 in magnitude are rounded by adding and removing 1.5 * 2^52, which leaves the integer
// part in the mantissa under the default round-to-nearest-even mode; this avoids a library call
// on the interpreter's hot paths. Larger values are already integers or saturate; NaN gives 0.
// Strict IEEE arithmetic (no -ffast-math here) keeps the two steps apart.
inline double round_half_even_below_2_51(double v) {
    return (v + 6755399441055744.0) - 6755399441055744.0;
}
inline double round_half_even(double v) {
    if (v > -2251799813685248.0 && v < 2251799813685248.0) return round_half_even_below_2_51(v);
    return v;
}
inline int64_t round_to_int64(double v) {
    double r = round_half_even(v);
    if (!(r > -9223372036854775808.0)) return r != r ? 0 : INT64_MIN;
    if (r >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(r);
}
// The same, clamped to 32 bits (targets, indexes, counts and resource indexes).
inline int32_t round_to_int(double v) {
    double r = round_half_even(v);
    if (!(r >= -2147483648.0)) return r != r ? 0 : INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

// Arrays: element [i, j] has the combined index i * kArrayDimension + j; index 0 is the scalar.
constexpr int kArrayDimension = 32000;

// One stored variable: the scalar (also element 0) and the rows of its array elements.
struct RVariable {
    int32_t id = 0;
    RValue value;
    std::vector<std::vector<RValue>> rows;

    // The element at a combined index, or null when it lies beyond the stored rows.
    const RValue* element(int index) const {
        if (index == 0) return &value;
        size_t row = static_cast<size_t>(index / kArrayDimension);
        size_t col = static_cast<size_t>(index % kArrayDimension);
        if (row >= rows.size() || col >= rows[row].size()) return nullptr;
        return &rows[row][col];
    }
    // The same for changing it in place, with the first row (the usual arrays) found without
    // a division.
    RValue* existing_element(int index) {
        if (index < kArrayDimension) {
            if (index == 0) return &value;
            if (rows.empty() || static_cast<size_t>(index) >= rows[0].size()) return nullptr;
            return &rows[0][static_cast<size_t>(index)];
        }
        return const_cast<RValue*>(element(index));
    }
    // The element at a combined index, growing the rows so that it exists.
    RValue& element_for_write(int index) {
        if (index == 0) return value;
        size_t row = static_cast<size_t>(index / kArrayDimension);
        size_t col = static_cast<size_t>(index % kArrayDimension);
        if (row >= rows.size()) rows.resize(row + 1);
        std::vector<RValue>& r = rows[row];
        if (col >= r.size()) r.resize(col + 1);
        return r[col];
    }
};

// Variables of an instance, of the global store or of one execution, named by integer ids.
// The order is the order of creation (saved games keep it); lookups behave as a search from
// the newest entry to the oldest. Larger lists keep a hash index so that a lookup does not scan.
class CVariableList {
  public:
    int count() const { return static_cast<int>(m_vars.size()); }
    const RVariable& at(int i) const { return m_vars[static_cast<size_t>(i)]; }
    RVariable& at(int i) { return m_vars[static_cast<size_t>(i)]; }

    void clear();
    void copy_from(const CVariableList& other);

    RVariable* find(int id) {
        if (m_index.empty()) {
            for (size_t i = m_vars.size(); i-- > 0;)
                if (m_vars[i].id == id) return &m_vars[i];
            return nullptr;
        }
        return find_indexed(id);
    }
    const RVariable* find(int id) const { return const_cast<CVariableList*>(this)->find(id); }
    // find() through a remembered position: code that reaches the same variable of many
    // instances of one object finds it at the same place in each list. The position is only
    // trusted where ids are unique (a list only gets duplicates from a damaged save).
    // Inline always: the interpreter reaches instance arrays through it on every element.
    [[gnu::always_inline]] RVariable* find(int id, int32_t& hint) {
        const size_t at = static_cast<size_t>(hint);
        if (at < m_vars.size() && m_vars[at].id == id && !m_duplicates) return &m_vars[at];
        RVariable* v = find(id);
        if (v) hint = static_cast<int32_t>(v - m_vars.data());
        return v;
    }
    // The entry with this id, appended (scalar the real 0, no rows) when missing.
    RVariable& ensure(int id) {
        RVariable* v = find(id);
        return v ? *v : append(id);
    }
    void set(int id, int index, const RValue& value) {
        ensure(id).element_for_write(index) = value;
    }
    // The stored element or null (no setting applied: the callers decide what a miss means).
    const RValue* lookup(int id, int index) const {
        const RVariable* v = find(id);
        return v ? v->element(index) : nullptr;
    }
    // Reads an element; a miss reads the real 0 and counts as found when uninitialised
    // variables are 0 (a game setting).
    bool get(int id, int index, RValue& out) const;

    // Stored form: version 440, count, then per variable id, scalar, rows (each a length and
    // its values). Loading another version leaves the list empty.
    template <class Stream> void save(Stream& s) const;
    template <class Stream> void load(Stream& s);

  private:
    RVariable& append(int id);
    RVariable* find_indexed(int id);
    void index_insert(int id, int32_t position);
    void rebuild_index();
    void note_duplicates();

    std::vector<RVariable> m_vars;
    bool m_duplicates = false;    // some id appears twice (only a loaded list)
    std::vector<int32_t> m_index; // open addressing: position in m_vars, -1 empty
};

// The game setting "uninitialised variables are 0" (stored by the settings loader; kept in the
// ScriptState).
bool& uninitialised_variables_are_zero();

constexpr int32_t kVariableListVersion = 440;

template <class Stream> void save_value(Stream& s, const RValue& v) {
    s.write_int(static_cast<int32_t>(v.kind()));
    s.write_real(v.real());
    s.write_string(v.str());
}
template <class Stream> RValue load_value(Stream& s) {
    RValue v;
    int32_t kind = s.read_int();
    double real = s.read_real();
    std::string text = s.read_string();
    v.set_raw(kind == RValue::kString ? RValue::kString : RValue::kReal, real, std::move(text));
    return v;
}

template <class Stream> void CVariableList::save(Stream& s) const {
    s.write_int(kVariableListVersion);
    s.write_int(count());
    for (const RVariable& v : m_vars) {
        s.write_int(v.id);
        save_value(s, v.value);
        s.write_int(static_cast<int32_t>(v.rows.size()));
        for (const std::vector<RValue>& row : v.rows) {
            s.write_int(static_cast<int32_t>(row.size()));
            for (const RValue& e : row)
                save_value(s, e);
        }
    }
}

template <class Stream> void CVariableList::load(Stream& s) {
    clear();
    if (s.read_int() != kVariableListVersion) return;
    int32_t n = s.read_int();
    // Counts come from a file: grow one entry at a time so a corrupt count cannot make us
    // reserve gigabytes before the stream runs out and throws.
    for (int32_t i = 0; i < n; ++i) {
        RVariable v;
        v.id = s.read_int();
        v.value = load_value(s);
        int32_t rows = s.read_int();
        for (int32_t r = 0; r < rows; ++r) {
            std::vector<RValue>& row = v.rows.emplace_back();
            int32_t len = s.read_int();
            for (int32_t c = 0; c < len; ++c)
                row.push_back(load_value(s));
        }
        m_vars.push_back(std::move(v));
    }
    rebuild_index();
    note_duplicates();
}
