#pragma once
// A UI backend for tests that keeps every message instead of showing it. Installed for the
// lifetime of the object; the headless backend comes back afterwards.
#include "runner/platform/ui.h"

#include <memory>
#include <string>
#include <vector>

class RecordingUI {
  public:
    RecordingUI() {
        auto backend = std::make_unique<Backend>();
        m_backend = backend.get();
        platform::set_ui(std::move(backend));
    }
    ~RecordingUI() { platform::set_ui(nullptr); }
    RecordingUI(const RecordingUI&) = delete;
    RecordingUI& operator=(const RecordingUI&) = delete;

    const std::vector<std::string>& messages() const { return m_backend->messages; }
    void clear() { m_backend->messages.clear(); }

  private:
    struct Backend final : platform::UI {
        std::vector<std::string> messages;
        void message(std::string_view text) override { messages.emplace_back(text); }
        platform::ErrorChoice error_form(std::string_view text, bool) override {
            messages.emplace_back(text);
            return platform::ErrorChoice::abort;
        }
    };
    Backend* m_backend;
};
