#include "runner/platform/ui.h"

#include <cstdio>

namespace platform {

namespace {

class HeadlessUI final : public UI {
  public:
    explicit HeadlessUI(ErrorChoice answer) : m_answer(answer) {}

    void message(std::string_view text) override { print(text); }

    ErrorChoice error_form(std::string_view text, bool fatal) override {
        std::fputs(fatal ? "FATAL ERROR\n" : "ERROR\n", stderr);
        print(text);
        return fatal ? ErrorChoice::abort : m_answer;
    }

  private:
    // Written whole: a NUL byte in a game's text does not end it.
    static void print(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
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
