// The program: one 640x480 window; Esc closes it.
#include "platform/dialogs.h"
#include "platform/forms.h"

#include <exception>

namespace {
class Tmainform : public platform::TForm {
public:
    Tmainform() {
        SetCaption("VALMORINE");
        SetBorderStyle(platform::TBorderStyle::bsSingle);
        SetClientSize(640, 480);
        OnKeyDown = [this](platform::TObject*, std::uint16_t& key, platform::TShiftState) {
            if (key == platform::VK_ESCAPE) Close();
        };
    }
};
} // namespace

int main() {
    try {
        platform::TApplication& app = platform::Application();
        app.Initialize();
        app.SetTitle("VALMORINE");
        Tmainform* form = app.CreateForm<Tmainform>();
        form->Show();
        app.Run();
    } catch (const std::exception& e) {
        platform::Halt(1, e.what());
    }
    return 0;
}
