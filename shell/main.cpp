// The program: the application with its one form, the game's main form.
#include "platform/win32/dialogs.h"
#include "platform/win32/forms.h"
#include "shell/mainform.h"
#include "support/rand_mt_d5.h"

#include <exception>

int main() {
    RandomizeAtStartup();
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
