/*
 * Feeds made-up SDL events to a form and checks what its handlers receive, runs an application
 * until Esc ends it, and checks how LP_NUM_THREADS gets chosen. In the form tests events are first
 * queued and then handed to the form by a separate pump, so no handler runs until that second
 * step. The application test leaves dispatch to the run loop and injects its key from the idle
 * handler. The thread test changes the environment and the CPU affinity, which outlive a test
 * body, so its fixture saves and restores both.
 */
#include "platform/win32/forms.h"
#include "platform/graphics/renderer/glrenderer.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>

using namespace platform;

namespace {
class FormTest : public ::testing::Test {
protected:
    // The order matters: events raised by showing the window must be gone before a test queues its
    // own, or the first Pump would deliver them too and the exact message lists would not match.
    void SetUp() override {
        Application().Initialize();
        form = std::make_unique<TForm>();
        form->SetCaption("VALMORINE");
        form->SetClientSize(640, 480);
        form->Show();
        Application().ProcessMessages(); // drain the window's own start-up events
    }
    // Only queues the event; nothing is dispatched before Pump. SDL_PushEvent returns 1 when the
    // event was queued, 0 when a filter dropped it and a negative value on error.
    void PushKey(Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = form->WindowId();
        e.key.keysym.sym = sym;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Dispatches to our form only (it is not the application's main form here).
    void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) form->DispatchWindowEvent(&e);
    }
    std::unique_ptr<TForm> form;
};
} // namespace

// Letters arrive as upper-case codes: SDLK_z is 'z' (0x7A) while the handler must see 'Z' (0x5A).
// The digit 3 keeps its character code.
TEST_F(FormTest, KeyEventsReachTheHandlersWithVirtualKeyCodes) {
    std::vector<std::pair<char, std::uint16_t>> seen;
    form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back({'d', key}); };
    form->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back({'u', key}); };
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    PushKey(SDL_KEYDOWN, SDLK_RETURN);
    PushKey(SDL_KEYUP, SDLK_PRINTSCREEN);
    PushKey(SDL_KEYDOWN, SDLK_z);
    PushKey(SDL_KEYDOWN, SDLK_3);
    Pump();
    const std::vector<std::pair<char, std::uint16_t>> want = {
        {'d', VK_ESCAPE}, {'d', VK_SPACE}, {'d', VK_RETURN}, {'u', VK_SNAPSHOT}, {'d', 'Z'}, {'d', '3'}};
    EXPECT_EQ(seen, want);
}

TEST_F(FormTest, SubclassedWindowProcedureSeesMessagesFirstAndChains) {
    std::vector<std::uint32_t> order;
    // Kept before the member is overwritten, because the replacement has to call the old procedure
    // to chain.
    TWndMethod previous = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        order.push_back(m.Msg);
        previous(m);
    };
    // 0xFFFF marks the handler in the same list as the message numbers, so one comparison proves
    // both the order and that each ran once.
    form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { order.push_back(0xFFFF); };
    PushKey(SDL_KEYDOWN, SDLK_a);
    Pump();
    EXPECT_EQ(order, (std::vector<std::uint32_t>{WM_KEYDOWN, 0xFFFF}));
}

TEST_F(FormTest, DroppedFilesArriveOnlyWhenAccepted) {
    int drops = 0;
    form->OnDropFiles = [&](TMessage& m) {
        EXPECT_EQ(m.Msg, WM_DROPFILES);
        ++drops;
    };
    // Plays one whole drop gesture: begin, one event per file, complete, then dispatch.
    auto drop = [&](std::vector<const char*> files) {
        SDL_Event e{};
        e.type = SDL_DROPBEGIN;
        e.drop.windowID = form->WindowId();
        SDL_PushEvent(&e);
        for (const char* f : files) {
            SDL_Event d{};
            d.type = SDL_DROPFILE;
            d.drop.windowID = form->WindowId();
            // The receiver of an SDL_DROPFILE event frees the name with SDL_free, so it must come
            // from SDL's allocator and not be the literal itself.
            d.drop.file = SDL_strdup(f);
            SDL_PushEvent(&d);
        }
        SDL_Event c{};
        c.type = SDL_DROPCOMPLETE;
        c.drop.windowID = form->WindowId();
        SDL_PushEvent(&c);
        Pump();
    };
    drop({"/tmp/a.dat"});
    EXPECT_EQ(drops, 0);
    form->DragAcceptFiles(true);
    // Two files in one gesture give one message. The list holds just these two, in order and with
    // their case kept; nothing remains of the refused a.dat.
    drop({"/tmp/Run.DAT", "/tmp/second.dat"});
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(form->DroppedFiles(), (std::vector<std::string>{"/tmp/Run.DAT", "/tmp/second.dat"}));
}

namespace {
// Counts Loaded calls in an int that belongs to someone else and must outlive the component.
struct Probe : TComponent {
    int* loaded;
    Probe(TComponent* owner, int* l) : TComponent(owner), loaded(l) {}
    void Loaded() override { ++*loaded; }
};
class EscForm : public TForm {
public:
    int loaded = 0;
    EscForm() {
        new Probe(this, &loaded); // owned and freed by the form
        OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_ESCAPE) Close();
        };
    }
};
} // namespace

TEST(Application, EscapeClosesTheMainFormAndEndsTheRun) {
    TApplication& app = Application();
    app.Initialize();
    EscForm* form = app.CreateForm<EscForm>();
    EXPECT_EQ(form->loaded, 1) << "creation runs Loaded of each component";
    int destroyed = 0, idles = 0;
    form->OnDestroy = [&](TObject*) { ++destroyed; };
    form->Show();
    // Leaving done false keeps the idle calls coming without input. The third call queues Esc; if
    // that fails to end the run, call 10001 terminates it, so the test fails on the count below
    // instead of hanging.
    app.OnIdle = [&](TObject*, bool& done) {
        done = false;
        if (++idles == 3) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = form->WindowId();
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
        }
        if (idles > 10000) app.Terminate();
    };
    app.Run();
    EXPECT_GE(idles, 3);
    EXPECT_LT(idles, 10000) << "Esc did not end the run";
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(app.MainForm(), nullptr);
}

namespace {
// LP_NUM_THREADS as it was, put back at the end of a test.
class RasterizerThreads : public ::testing::Test {
protected:
    // The value is copied before unsetenv, which may invalidate the pointer getenv returned. An
    // empty saved_ means there is nothing to put back.
    void SetUp() override {
        if (const char* v = std::getenv("LP_NUM_THREADS")) saved_ = v;
        unsetenv("LP_NUM_THREADS");
        sched_getaffinity(0, sizeof cpus_, &cpus_);
    }
    void TearDown() override {
        sched_setaffinity(0, sizeof cpus_, &cpus_);
        if (saved_.empty()) unsetenv("LP_NUM_THREADS");
        else setenv("LP_NUM_THREADS", saved_.c_str(), 1);
    }
    static std::string Threads() {
        const char* v = std::getenv("LP_NUM_THREADS");
        return v ? v : "unset";
    }
    std::string saved_;
    cpu_set_t cpus_{};
};
} // namespace

TEST_F(RasterizerThreads, AFewByDefaultOnManyProcessorsNoneChosenOnFewAndTheUsersOwnKept) {
    ChooseSoftwareRasterizerThreads();
    EXPECT_EQ(Threads(), CPU_COUNT(&cpus_) > kSoftwareRasterizerThreads
                             ? std::to_string(kSoftwareRasterizerThreads) : std::string("unset"));

    // A value left by the first call would be kept as if the user had set it.
    unsetenv("LP_NUM_THREADS");
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first processor this process may use; a fixed number such as 0 might lie outside
    // the allowed set and make sched_setaffinity fail.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &cpus_)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    ChooseSoftwareRasterizerThreads();
    EXPECT_EQ(Threads(), "unset");
    sched_setaffinity(0, sizeof cpus_, &cpus_);

    setenv("LP_NUM_THREADS", "7", 1);
    ChooseSoftwareRasterizerThreads();
    EXPECT_EQ(Threads(), "7");
    // Zero counts as a value the user set, not as unset.
    setenv("LP_NUM_THREADS", "0", 1);
    ChooseSoftwareRasterizerThreads();
    EXPECT_EQ(Threads(), "0");
}
