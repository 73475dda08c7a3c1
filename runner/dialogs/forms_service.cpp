#include "runner/dialogs/forms_service.h"

#include "runner/dialogs/error_form.h"
#include "runner/dialogs/message_box.h"
#include "runner/platform/ui_imgui.h"

#include <string>

namespace {

class FormsUI final : public platform::UI {
  public:
    explicit FormsUI(std::unique_ptr<platform::UI> fallback) : m_fallback(std::move(fallback)) {
        // Binding to a window that is already shown lets the forms keep every picture it
        // presents from now on, so the first form is drawn over the game's last picture.
        platform::forms::available();
    }

    void message(std::string_view text) override {
        if (!platform::forms::available()) return m_fallback->message(text);
        RMessageBox box;
        box.text.assign(text); // the game's "#" were turned into line breaks by the caller
        box.buttons[1] = "OK";
        message_form_show(box);
    }

    platform::ErrorChoice error_form(std::string_view text, bool fatal) override {
        if (!platform::forms::available()) return m_fallback->error_form(text, fatal);
        return m_error_form.show_modal(text, fatal);
    }

  private:
    std::unique_ptr<platform::UI> m_fallback;
    ErrorForm m_error_form;
};

} // namespace

std::unique_ptr<platform::UI> make_forms_ui(std::unique_ptr<platform::UI> fallback) {
    if (!fallback) fallback = platform::make_headless_ui();
    return std::make_unique<FormsUI>(std::move(fallback));
}
