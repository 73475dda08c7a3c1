#pragma once
// A watch's compiled expression, kept from one step to the next: compiling costs far more than
// running, and a watch is evaluated after every step.
//
// What the compiler binds at compile time decides when the kept code is stale. Variable names
// become ids that never change, built-in functions and constants are fixed at start-up, and the
// game's constants and extension functions are defined before the debugger opens; only the
// resource names (a resource name is a constant, a script name a function) change while the
// game runs, when resources are added, deleted or replaced. So the code is kept as long as the
// text and the count of resource name changes are the same.
#include <cstdint>
#include <memory>
#include <string>

class CCode;

class WatchCode {
  public:
    WatchCode();
    WatchCode(WatchCode&&) noexcept;
    WatchCode& operator=(WatchCode&&) noexcept;
    ~WatchCode();

    // The expression compiled, compiling it again only when it may come out differently; null
    // when it does not compile. The compile-error record is left clear either way.
    CCode* compiled(const std::string& expression);

  private:
    std::unique_ptr<CCode> m_code; // null after a failed compilation
    std::string m_expression;
    uint64_t m_name_changes = 0;
    bool m_done = false; // m_code is the outcome for m_expression and m_name_changes
};
