#include "runner/debugger/watch_code.h"

#include "runner/resources/resource_kinds.h"
#include "runner/script/compiled_code.h"
#include "runner/script/error_reporting.h"

WatchCode::WatchCode() = default;
WatchCode::WatchCode(WatchCode&&) noexcept = default;
WatchCode& WatchCode::operator=(WatchCode&&) noexcept = default;
WatchCode::~WatchCode() = default;

CCode* WatchCode::compiled(const std::string& expression) {
    const uint64_t name_changes = resource_name_changes();
    if (m_done && m_expression == expression && m_name_changes == name_changes) return m_code.get();
    m_expression = expression;
    m_name_changes = name_changes;
    m_done = true;
    m_code = std::make_unique<CCode>(expression, true);
    if (!m_code->compile()) m_code.reset();
    // A failure is shown in the grid only: nothing of it may reach a later report.
    clear_compile_error();
    return m_code.get();
}
