#pragma once
// Values of the scripting language and the lists that store variables.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

// The language's one value type: a real or a byte string. Both fields exist in every value
// (numeric parameters of built-ins read the real field, text parameters the string field),
// and copying copies both. Touch it only through these accessors so the layout can change.
class RValue {
public:
    enum Kind : int32_t { kReal = 0, kString = 1 };

    RValue() = default;
    RValue(double r) : m_real(r) {}
    RValue(std::string s) : m_kind(kString), m_string(std::move(s)) {}
    RValue(std::string_view s) : m_kind(kString), m_string(s) {}
    RValue(const char* s) : m_kind(kString), m_string(s) {}

    Kind kind() const { return m_kind; }
    bool is_real() const { return m_kind == kReal; }
    bool is_string() const { return m_kind == kString; }

    double real() const { return m_real; }
    const std::string& str() const { return m_string; }
    std::string& str_mut() { return m_string; }

    void set_real(double r) { m_kind = kReal; m_real = r; }
    void set_string(std::string_view s) { m_kind = kString; m_string.assign(s); }
    void set_string(std::string&& s) { m_kind = kString; m_string = std::move(s); }
    // Raw field writes for stored records that carry all three fields.
    void set_raw(Kind k, double r, std::string s) { m_kind = k; m_real = r; m_string = std::move(s); }

private:
    Kind m_kind = kReal;
    double m_real = 0.0;
    std::string m_string;
};
