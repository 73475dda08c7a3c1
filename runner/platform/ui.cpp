#include "runner/platform/ui.h"

#include <cstdio>

namespace platform {

namespace {

class HeadlessUI final : public UI {
  public:
    explicit HeadlessUI(ErrorChoice answer) : m_answer(answer) {}

    void message(std::string_view text) override {
        std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        std::fflush(stderr);
    }

    ErrorChoice error_form(std::string_view text, bool fatal) override {
        std::fprintf(stderr, "%s\n%.*s\n", fatal ? "FATAL ERROR" : "ERROR", int(text.size()),
                     text.data());
        std::fflush(stderr);
        return fatal ? ErrorChoice::abort : m_answer;
    }

  private:
    ErrorChoice m_answer;
};

// Created on first use so that forms can be shown before (and without) any set-up.
std::unique_ptr<UI>& current() {
    static std::unique_ptr<UI> backend = make_headless_ui();
    return backend;
}

} // namespace

std::unique_ptr<UI> make_headless_ui(ErrorChoice error_answer) {
    return std::make_unique<HeadlessUI>(error_answer);
}

UI& ui() {
    return *current();
}

void set_ui(std::unique_ptr<UI> backend) {
    current() = backend ? std::move(backend) : make_headless_ui();
}

} // namespace platform
