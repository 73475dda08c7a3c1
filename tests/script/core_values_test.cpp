// Values, variable lists and their stored form, the name table and the lexer's tokens.
#include "tests/script/core_fixture.h"

#include "runner/script/lexer.h"
#include "runner/script/resolver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

using namespace core_test;

namespace {

// A little-endian byte stream with the primitives the stored forms use.
struct MemoryStream {
    std::string bytes;
    size_t pos = 0;
    void write_int(int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void write_real(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void write_bool(bool v) { write_int(v ? 1 : 0); }
    void write_string(const std::string& s) {
        write_int(static_cast<int32_t>(s.size()));
        bytes += s;
    }
    void take(void* out, size_t n) {
        if (pos + n > bytes.size()) throw std::runtime_error("end of stream");
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
    }
    int32_t read_int() {
        int32_t v;
        take(&v, 4);
        return v;
    }
    double read_real() {
        double v;
        take(&v, 8);
        return v;
    }
    bool read_bool() { return read_int() > 0; }
    std::string read_string() {
        int32_t n = read_int();
        if (n < 0 || pos + static_cast<size_t>(n) > bytes.size()) throw std::runtime_error("end");
        std::string s = bytes.substr(pos, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        return s;
    }
};

std::vector<int32_t> kinds_of(const char* text) {
    std::string t = std::string(text) + "   ";
    RTokenList1 tokens;
    std::vector<int32_t> kinds;
    if (!tokenize(
            t, tokens, [](void*, int, const char*) {}, nullptr))
        kinds.push_back(-1);
    for (const RToken1& tok : tokens)
        kinds.push_back(tok.kind);
    return kinds;
}

} // namespace

// Copies share their text until one of them changes it; every change leaves the others alone.
TEST(script_core_values, CopiesOfAValueAreIndependent) {
    // Three handles start from one text: b is a copy, c is assigned. Changing b through str_mut
    // and replacing c's text must leave a unchanged, so each write has to detach the handle it
    // acts on first.
    RValue a("hello");
    RValue b = a;
    RValue c;
    c = a;
    b.str_mut() += " world";
    c.set_string(std::string_view("bye"));
    EXPECT_EQ(a.str(), "hello");
    EXPECT_EQ(b.str(), "hello world");
    EXPECT_EQ(c.str(), "bye");

    // A real keeps the text it carried, and copies carry both fields.
    RValue d("text");
    // set_real switches the kind but keeps the text "text", and the copy e shows that both the
    // real and the text travel with a copy.
    d.set_real(2.5);
    RValue e = d;
    EXPECT_TRUE(e.is_real());
    EXPECT_EQ(e.real(), 2.5);
    EXPECT_EQ(e.str(), "text");
    e.str_mut() = "other";
    EXPECT_EQ(d.str(), "text");
    EXPECT_TRUE(e.is_real()); // str_mut changes the text, not the kind

    // A value without text reads the empty string and gets text on demand.
    RValue f(1.0);
    // A value built from a real starts with no text; str() reads it as empty, and str_mut creates
    // text without changing the kind.
    EXPECT_EQ(f.str(), "");
    f.str_mut() = "grown";
    EXPECT_TRUE(f.is_real());
    EXPECT_EQ(f.str(), "grown");
}

// Text that comes from the value itself (or from a copy sharing it) survives being set back.
TEST(script_core_values, SettingAValueFromItsOwnText) {
    RValue a("abcdef");
    // The view points into a's own text, so set_string has to copy the substring before it lets go
    // of the old text.
    a.set_string(std::string_view(a.str()).substr(2));
    EXPECT_EQ(a.str(), "cdef");

    RValue shared("xyz");
    RValue copy = shared;
    // copy and shared hold the same text, so this set_string has to give copy its own "yz" and
    // leave shared reading "xyz".
    copy.set_string(std::string_view(copy.str()).substr(1));
    EXPECT_EQ(copy.str(), "yz");
    EXPECT_EQ(shared.str(), "xyz");

    RValue self("same");
    const RValue& alias = self;
    self = alias;
    EXPECT_EQ(self.str(), "same");
    // The right side reads self's text while the append grows that same text; the result is the
    // text doubled.
    self.str_mut() += self.str();
    EXPECT_EQ(self.str(), "samesame");

    RValue raw;
    // set_raw sets the kind, the real and the text at once and does not check them against each
    // other, so a string can carry the real 3.0.
    raw.set_raw(RValue::kString, 3.0, "r");
    EXPECT_TRUE(raw.is_string());
    EXPECT_EQ(raw.real(), 3.0);
    EXPECT_EQ(raw.str(), "r");
    raw.set_raw(RValue::kReal, 4.0, "");
    EXPECT_TRUE(raw.is_real());
    EXPECT_EQ(raw.str(), "");
}

// A moved-from value keeps its kind and real and loses only its text.
TEST(script_core_values, MovedFromValuesStayUsable) {
    RValue a("moved");
    // After set_real and then set_string, the kind is string but the real stays 7, which the
    // checks on the moved-from a rely on.
    a.set_real(7);
    a.set_string(std::string_view("moved"));
    RValue b = std::move(a);
    EXPECT_EQ(b.str(), "moved");
    EXPECT_TRUE(a.is_string());
    EXPECT_EQ(a.real(), 7);
    EXPECT_EQ(a.str(), "");
    a = std::move(b);
    EXPECT_EQ(a.str(), "moved");
    std::vector<RValue> many(100, RValue("row"));
    // The 900 added values are default-built with no text, while the first 100 are moved into new
    // storage and must keep "row".
    many.resize(1000); // reallocation moves every value
    EXPECT_EQ(many[99].str(), "row");
    EXPECT_EQ(many[999].str(), "");
}

TEST(script_core_values, ListsKeepOrderAndFindByIdWhenLarge) {
    // Because 7919 % 50 is 19 and 19 shares no factor with 50, (i * 7919) % 50 hits each of 0..49
    // exactly once. That gives ids 100000..100049, each set once but out of order: i = 1 gives
    // 100019, and at(1) shows that insertion order is kept.
    CVariableList list;
    for (int i = 0; i < 50; ++i)
        list.set(100000 + (i * 7919) % 50, 0, RValue(double(i)));
    ASSERT_EQ(list.count(), 50);
    EXPECT_EQ(list.at(0).id, 100000);
    EXPECT_EQ(list.at(1).id, 100000 + 7919 % 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(list.lookup(100000 + (i * 7919) % 50, 0)->real(), i);
    EXPECT_EQ(list.lookup(99, 0), nullptr);
    CVariableList copy;
    // copy_from fills a separate list. Setting index 5 of 100003 on the copy therefore adds
    // nothing to the original.
    copy.copy_from(list);
    copy.set(100003, 5, RValue("x"));
    EXPECT_EQ(copy.lookup(100003, 5)->str(), "x");
    EXPECT_EQ(list.lookup(100003, 5), nullptr);
}

TEST(script_core_values, ListRoundTripsThroughItsStoredForm) {
    CVariableList list;
    list.set(100001, 0, RValue("text"));
    // kArrayDimension splits the index into a row (2) and a column (3). Setting it creates three
    // rows, and rows 0 and 1 stay empty.
    list.set(100002, 2 * kArrayDimension + 3, RValue(4.5)); // rows 0 and 1 stay empty
    // ensure adds an entry for 100003 without setting any value, and that entry still counts as
    // one of the three saved.
    list.ensure(100003);
    MemoryStream s;
    list.save(s);
    CVariableList back;
    // load replaces what the list held: 100009 is gone afterwards.
    back.set(100009, 0, RValue(1.0));
    back.load(s);
    ASSERT_EQ(back.count(), 3);
    EXPECT_EQ(back.at(0).value.str(), "text");
    EXPECT_EQ(back.at(1).rows.size(), 3u);
    EXPECT_TRUE(back.at(1).rows[0].empty());
    EXPECT_EQ(back.lookup(100002, 2 * kArrayDimension + 3)->real(), 4.5);
    // Column 1 of the existing row 2 was never set, yet lookup returns a value reading 0 rather
    // than nullptr.
    EXPECT_EQ(back.lookup(100002, 2 * kArrayDimension + 1)->real(), 0);
    EXPECT_EQ(back.lookup(100009, 0), nullptr);

    MemoryStream other;
    // The stream gives version 441 and a count of 1. load leaves the list empty without throwing.
    other.write_int(441);
    other.write_int(1);
    back.load(other);
    EXPECT_EQ(back.count(), 0); // another version leaves the list empty

    MemoryStream truncated;
    // Cutting the last three bytes makes a read run out of data. The stream then throws, and that
    // throw passes through load.
    truncated.bytes = s.bytes.substr(0, s.bytes.size() - 3);
    EXPECT_THROW(back.load(truncated), std::runtime_error);
}

// Code remembers where it found a variable; the remembered place must never hide the newest
// entry of an id that a damaged save stored twice, nor survive the list being refilled.
TEST(script_core_values, RememberedPositionsFollowTheList) {
    MemoryStream s;
    // The stream is built by hand in the order the list's own save uses: version, entry count,
    // then for each entry its id, its value and a trailing 0 int.
    s.write_int(kVariableListVersion);
    s.write_int(2);
    for (double value : {1.0, 2.0}) { // id 100001 twice, the later entry holding 2
        s.write_int(100001);
        save_value(s, RValue(value));
        s.write_int(0);
    }
    CVariableList list;
    list.load(s);
    // Hint 0 names the first of the two entries for id 100001. find must still return the later
    // one, holding 2.
    int32_t hint = 0; // points at the older entry
    ASSERT_NE(list.find(100001, hint), nullptr);
    EXPECT_EQ(list.find(100001, hint)->value.real(), 2);

    CVariableList plain;
    plain.set(100001, 0, RValue(5.0));
    plain.set(100002, 0, RValue(6.0));
    hint = 0;
    EXPECT_EQ(plain.find(100002, hint)->value.real(), 6);
    // A search that succeeds writes the found position back into the hint.
    EXPECT_EQ(hint, 1);
    EXPECT_EQ(plain.find(100002, hint)->value.real(), 6); // through the hint
    plain.clear();
    plain.set(100002, 0, RValue(7.0));
    // After clear and a single set, hint 1 lies past the end. find then searches again and resets
    // the hint to the new position, 0.
    EXPECT_EQ(plain.find(100002, hint)->value.real(), 7); // hint past the end: searched again
    EXPECT_EQ(hint, 0);
    EXPECT_EQ(plain.find(100001, hint), nullptr);
}

TEST(script_core_values, GlobalsRoundTripWithTheirFlags) {
    reset_world();
    declare_global(variable_id("saved_g"));
    // plain_g is set but never declared, so it checks the variables while saved_g checks the
    // declaration flags.
    global_set(variable_id("plain_g"), 0, RValue(2.0));
    MemoryStream s;
    save_globals(s);
    reset_globals();
    // reset_globals clears the flags, so a true result after load_globals can only come from the
    // stream.
    EXPECT_FALSE(is_declared_global(variable_id("saved_g")));
    load_globals(s);
    EXPECT_TRUE(is_declared_global(variable_id("saved_g")));
    EXPECT_EQ(global_variables().lookup(variable_id("plain_g"), 0)->real(), 2);
    // An id 50000 past an existing one lies beyond the flags stored so far. Declaring it has to
    // grow them instead of failing.
    declare_global(variable_id("saved_g") + 50000); // beyond the flags: they grow
    EXPECT_TRUE(is_declared_global(variable_id("saved_g") + 50000));
    EXPECT_FALSE(is_declared_global(5));
}

TEST(script_core_values, NameTable) {
    install_once();
    int id = variable_id("some_name");
    // A new name gets an id at or above kUserVariableBase, and asking again returns the same id.
    EXPECT_GE(id, kUserVariableBase);
    EXPECT_EQ(variable_id("some_name"), id);
    EXPECT_NE(variable_id("Some_name"), id); // case-sensitive
    EXPECT_EQ(variable_name(id), "some_name");
    EXPECT_LT(variable_id("argument0"), kUserVariableBase);
    // Ids with no name read a placeholder. 499 gets the built-in wording, and an id far above
    // kUserVariableBase gets the general one.
    EXPECT_EQ(variable_name(499), "<unknown built-in variable>");
    EXPECT_EQ(variable_name(kUserVariableBase + 9999999), "<unknown variable>");
}

TEST(script_core_values, Rounding) {
    // Halves round to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2). Values out of range
    // saturate at the type's limits, and NaN gives 0.
    EXPECT_EQ(round_to_int(2.5), 2);
    EXPECT_EQ(round_to_int(3.5), 4);
    EXPECT_EQ(round_to_int(-2.5), -2);
    EXPECT_EQ(round_to_int(1e300), INT32_MAX);
    EXPECT_EQ(round_to_int64(-1e300), INT64_MIN);
    EXPECT_EQ(round_to_int64(0.0 / 0.0), 0);
}

TEST(script_core_lexer, TokenKinds) {
    using V = std::vector<int32_t>;
    // Each expected list ends in -2. Names are kind 0, numbers 1 and strings 2, and <> and !=
    // share one kind.
    EXPECT_EQ(kinds_of("a<>b"), (V{0, 207, 0, -2}));
    EXPECT_EQ(kinds_of("a!=b"), (V{0, 207, 0, -2}));
    EXPECT_EQ(kinds_of("a=b"), (V{0, 101, 0, -2}));
    EXPECT_EQ(kinds_of("x=.5"), (V{0, 101, 1, -2}));
    // A dot followed by a digit starts a number even straight after a name, so "obj.5" is a name
    // and then .5.
    EXPECT_EQ(kinds_of("obj.5"), (V{0, 1, -2}));
    EXPECT_EQ(kinds_of("/*/ text */"), (V{0, 212, 213, -2}));
    // An unclosed block comment runs to the end of the text without making tokenize fail.
    EXPECT_EQ(kinds_of("/* never closed"), (V{-2}));
    // "begin" is read without regard to case and gives the same kind as {.
    EXPECT_EQ(kinds_of("Begin begin {}"), (V{0, 11, 11, 12, -2}));
    // A line comment ends at either a carriage return or a line feed.
    EXPECT_EQ(kinds_of("a\t//c\rb//d\nc"), (V{0, 0, 0, -2}));
    // Hex digits stop at g, so "$fg" is the number "$f" followed by the name "g".
    EXPECT_EQ(kinds_of("$fg"), (V{1, 0, -2}));
    // An unclosed double-quoted string still yields a string token, and tokenize does not fail.
    EXPECT_EQ(kinds_of("\"never closed"), (V{2, -2}));
    EXPECT_EQ(
        kinds_of(":= += -= *= /= && || <= == >= |= &= ^= << >> ^^"),
        (V{101, 102, 103, 104, 105, 201, 202, 205, 206, 208, 114, 115, 116, 221, 222, 216, -2}));
    EXPECT_EQ(kinds_of("! & ( ) * + , - . / : ; < = > [ ] ^ { | } ~"),
              (V{203, 218, 106, 107, 212, 210, 109, 211, 112, 213, 113, 108,
                 204, 101, 209, 110, 111, 219, 11,  217, 12,  220, -2}));
    EXPECT_EQ(kinds_of("and or not div mod xor var globalvar"),
              (V{201, 202, 203, 214, 215, 216, 29, 30, -2}));
    // Each of these characters, including a lone non-ASCII byte, makes tokenize fail, which
    // kinds_of records as a leading -1.
    for (const char* bad : {"#", "%", "?", "\\", "`", "\xC3"})
        EXPECT_EQ(kinds_of(bad).front(), -1);
}

TEST(script_core_lexer, NumberValues) {
    EXPECT_EQ(number_value("$ff"), 255);
    EXPECT_EQ(number_value("$FF"), 255);
    // A "$" with no digits reads 0.
    EXPECT_EQ(number_value("$"), 0);
    // Dots after the first are skipped, and the digits go on as fractional digits: "1.2.3" reads
    // 1.23.
    EXPECT_EQ(number_value("1.2.3"), 1.0 + 0.1 * 2 + 0.01 * 3);
    EXPECT_EQ(number_value(".5"), 0.5);
    EXPECT_EQ(number_value("1."), 1);
    EXPECT_EQ(number_value("42"), 42);
}

TEST(script_core_lexer, StringTokensKeepLineBreaksAndPositions) {
    std::string t = std::string("x = 'a\rb'") + "   ";
    RTokenList1 tokens;
    ASSERT_TRUE(tokenize(
        t, tokens, [](void*, int, const char*) {}, nullptr));
    ASSERT_EQ(tokens.size(), 4u);
    // The text of a single-quoted string drops its quotes but keeps the carriage return inside.
    EXPECT_EQ(tokens[2].text, "a\rb");
    EXPECT_EQ(tokens[2].position, 5);
}
