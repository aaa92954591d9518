// A scratch folder that stands in for the executable's folder, its settings file, and the main
// form started in-process on the offscreen display.
#pragma once
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "shell/mainform.h"
#include "sprites/spriteindices.h"
#include "tests/support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace startupkit {

// Steps of the start-up as the form's handlers see them.
inline std::vector<std::string> journal;

// The main form with its creation handlers noted in the journal.
class tjournalform : public Tmainform {
public:
    void FormCreate(platform::TObject* sender) override {
        journal.push_back("FormCreate:display " + std::to_string(lumex->DisplayWidth) + "x" +
                          std::to_string(lumex->DisplayHeight));
        Tmainform::FormCreate(sender);
        journal.push_back(std::string("FormCreate:end sheets ") + (BitmapControler ? "made" : "none"));
    }
    void lumexInit(platform::TObject* sender, bool needChange) override {
        journal.push_back("lumexInit");
        Tmainform::lumexInit(sender, needChange);
    }
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ScratchFolder();
        platform::SetExeFolder(folder);
        platform::Application().Initialize();
        journal.clear();
        Sprite250 = -1; // loaded once per program; each test here starts a program of its own
    }
    void TearDown() override {
        platform::Application().DestroyForms();
        platform::SetExeFolder("");
    }

    void Settings(const std::string& lines) { WriteFile(folder + "valmorine.ini", lines); }
    std::string SettingsText() const { return ReadFile(folder + "valmorine.ini"); }

    // Starts the form the way the program does; windowed unless the settings say otherwise.
    tjournalform* Start() { return platform::Application().CreateForm<tjournalform>(); }
    void Stop() { platform::Application().DestroyForms(); }

    static void Key(platform::TForm& form, std::uint32_t message, std::uint16_t key) {
        platform::TMessage m;
        m.Msg = message;
        m.WParam = key;
        form.Perform(m);
    }

    std::string folder;
};

} // namespace startupkit
