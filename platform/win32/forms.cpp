/*
 * Runs the program's forms on SDL windows, with ownership, messages and an event loop in the
 * Windows manner. TApplication takes events from SDL's queue and picks the form by window id; the
 * form translates the event into a TMessage and sends it through its replaceable WindowProc, whose
 * default calls the event handlers. Windows are made on first use from fields the setters keep, so
 * a form can be set up before it has one. Initialize has to run before the first window, which
 * takes its OpenGL settings from there.
 */
#include "platform/win32/forms.h"

#include "platform/graphics/renderer/glrenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

// What an HWND points to: it leads from a handle back to its form. The form creates it in Handle
// and frees it in its destructor.
struct WindowRecord {
    SDL_Window* window = nullptr;
    TForm* form = nullptr;
};

TForm* FormFromHandle(HWND window) { return window ? window->form : nullptr; }

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    // The owner deletes what it still holds, so an owned component must come from new or be
    // destroyed before its owner.
    if (owner_) owner_->components_.push_back(this);
}

// A component destroyed on its own leaves its owner's list, or the owner would delete it a second
// time.
TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ && !owner_->freeing_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::DestroyComponents() {
    freeing_ = true;
    while (!components_.empty()) {
        // Goes from the newest to the oldest. The entry is removed and its owner cleared before
        // the delete, so the component's destructor does not reach back into this list.
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        delete last;
    }
}

void TComponent::Loaded() {}

// ---- key mapping ----

std::uint16_t VirtualKeyFromSdl(std::int32_t key) {
    // These ranges are contiguous in SDL's codes as well as in the virtual keys, so an offset is
    // enough: SDLK_c is 2 past SDLK_a and gives 'C'. Keypad 0 follows 9 in SDL and therefore has
    // its own case below.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint16_t>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint16_t>(VK_F1 + (key - SDLK_F1));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<std::uint16_t>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    // 0 marks a key without a counterpart; DispatchWindowEvent drops it.
    default: return 0;
    }
}

namespace {
TShiftState ShiftFromSdl(Uint16 mod) {
    TShiftState s = 0;
    if (mod & KMOD_SHIFT) s |= ssShift;
    if (mod & KMOD_ALT) s |= ssAlt;
    if (mod & KMOD_CTRL) s |= ssCtrl;
    return s;
}
} // namespace

// ---- TForm ----

TForm::TForm() : TComponent(nullptr) {
    // A replacement can keep the standard handling by calling DefaultWndProc itself. The lambda
    // holds this, so it is valid only while the form stays at its address.
    WindowProc = [this](TMessage& m) { DefaultWndProc(m); };
}

// OnDestroy runs first, while the components still exist. The base destructor would free the
// components too, but only after the window was gone.
TForm::~TForm() {
    DoDestroy();
    DestroyComponents(); // while the form and its window are still whole
    if (window_) {
        if (window_->window) {
            // Has to come before SDL_DestroyWindow, while the pointer still names a live window.
            GlRenderer::WindowClosing(window_->window);
            SDL_DestroyWindow(window_->window);
        }
        delete window_;
        window_ = nullptr;
    }
}

// Creates the window on the first call and returns the same record afterwards.
HWND TForm::Handle() {
    if (window_) return window_;
    window_ = new WindowRecord;
    window_->form = this;
    // Starts hidden, so the border is already set when the window first appears.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullScreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_->window = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, width_), std::max(1, height_), flags);
    if (!window_->window) throw std::runtime_error(std::string("cannot create the window: ") + SDL_GetError());
    ApplyBorder();
    if (visible_) SDL_ShowWindow(window_->window);
    return window_;
}

std::uint32_t TForm::WindowId() const {
    return window_ && window_->window ? SDL_GetWindowID(window_->window) : 0;
}

void* TForm::SdlWindow() const { return window_ ? window_->window : nullptr; }

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (window_) SDL_SetWindowTitle(window_->window, caption_.c_str());
}

void TForm::ApplyBorder() {
    if (window_) SDL_SetWindowBordered(window_->window, borderStyle_ == TBorderStyle::bsNone ? SDL_FALSE : SDL_TRUE);
}

void TForm::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    ApplyBorder();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // In full screen the new size is only stored; SetFullScreen(false) applies it on the way back.
    if (window_ && !fullScreen_) {
        // SDL refuses sizes below 1, so 0 or a negative value becomes 1 here while the fields keep
        // what was asked.
        SDL_SetWindowSize(window_->window, std::max(1, width), std::max(1, height));
    }
}

void TForm::SetClientSize(int width, int height) { SetBounds(left_, top_, width, height); }

void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    if (!window_) return;
    if (state == TWindowState::wsMaximized) SDL_MaximizeWindow(window_->window);
    else if (state == TWindowState::wsMinimized) SDL_MinimizeWindow(window_->window);
    else SDL_RestoreWindow(window_->window);
}

void TForm::SetFullScreen(bool on) {
    fullScreen_ = on;
    if (!window_) return;
    SDL_SetWindowFullscreen(window_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) SDL_SetWindowSize(window_->window, std::max(1, width_), std::max(1, height_));
}

void TForm::Show() {
    // Set before Handle, which reads it to decide whether a new window is shown.
    visible_ = true;
    Handle();
    SDL_ShowWindow(window_->window);
}

void TForm::Hide() {
    visible_ = false;
    if (window_) SDL_HideWindow(window_->window);
}

void TForm::BringToFront() {
    if (window_) SDL_RaiseWindow(window_->window);
}

bool TForm::Active() const {
    if (!window_) return false;
    if (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_INPUT_FOCUS) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL's offscreen driver never grants focus, so a window there counts as active.
    return driver && std::strcmp(driver, "offscreen") == 0; // no focus without a desktop
}

// OnClose is a notice and cannot stop the close. Closing the main form ends the application, while
// another form is hidden and can be shown again.
void TForm::Close() {
    if (OnClose) OnClose(this);
    if (Application().MainForm() == this) Application().Terminate();
    else Hide();
}

// Queues an expose event and returns, so OnPaint runs in a later ProcessMessages pass and not
// inside this call.
void TForm::Invalidate() {
    if (!window_) return;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
}

void TForm::Perform(TMessage& message) {
    if (WindowProc) WindowProc(message);
    else DefaultWndProc(message);
}

void TForm::DefaultWndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
        std::uint16_t key = static_cast<std::uint16_t>(m.WParam);
        // LParam carries the shift set packed by DispatchWindowEvent, not the repeat count and
        // scan code that Windows puts there.
        const TShiftState shift = static_cast<TShiftState>(m.LParam);
        const TKeyEvent& handler = m.Msg == WM_KEYDOWN ? OnKeyDown : OnKeyUp;
        if (handler) handler(this, key, shift);
        break;
    }
    case WM_PAINT:
        if (OnPaint) OnPaint(this);
        break;
    case WM_ACTIVATE:
        if (OnActivate) OnActivate(this);
        break;
    case WM_CLOSE:
        Close();
        break;
    case WM_DROPFILES:
        if (OnDropFiles) OnDropFiles(m);
        break;
    // WM_MOVE and WM_SIZE end here without effect; a replaced WindowProc can act on them.
    default:
        break;
    }
}

// Translates one SDL event into at most one message. Branches that return have either dealt with
// the event themselves or ignore it.
void TForm::DispatchWindowEvent(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    TMessage m;
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const std::uint16_t vk = VirtualKeyFromSdl(e.key.keysym.sym);
        if (vk == 0) return;
        m.Msg = e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
        m.WParam = vk;
        m.LParam = static_cast<std::intptr_t>(ShiftFromSdl(e.key.keysym.mod));
        break;
    }
    case SDL_DROPBEGIN:
        // A drop arrives as begin, one event per file, then complete. The names collect in
        // pendingDrop_ until the last of these.
        pendingDrop_.clear();
        return;
    case SDL_DROPFILE:
        if (e.drop.file) {
            pendingDrop_.emplace_back(e.drop.file);
            // SDL hands the name's memory to the receiver, so it is freed here even if the drop is
            // refused later.
            SDL_free(e.drop.file);
        }
        return;
    case SDL_DROPCOMPLETE:
        if (!acceptFiles_ || pendingDrop_.empty()) {
            pendingDrop_.clear();
            return;
        }
        // Filled before the message goes out, so that a WM_DROPFILES handler finds the new names.
        // The clear afterwards is needed because a moved-from vector has no specified content.
        dropped_ = std::move(pendingDrop_);
        pendingDrop_.clear();
        m.Msg = WM_DROPFILES;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: m.Msg = WM_PAINT; break;
        case SDL_WINDOWEVENT_MOVED:
            left_ = e.window.data1;
            top_ = e.window.data2;
            m.Msg = WM_MOVE;
            // Packs y into the high and x into the low 16 bits. For x = -5 and y = 10 this is
            // 0x000AFFFB, so a reader must sign-extend each half.
            m.LParam = (static_cast<std::intptr_t>(e.window.data2 & 0xFFFF) << 16) | (e.window.data1 & 0xFFFF);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            windowState_ = TWindowState::wsMaximized;
            m.Msg = WM_SIZE;
            m.WParam = SIZE_MAXIMIZED;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m.Msg = WM_ACTIVATE; m.WParam = 1; break;
        case SDL_WINDOWEVENT_CLOSE: m.Msg = WM_CLOSE; break;
        default: return;
        }
        break;
    default:
        return;
    }
    Perform(m);
}

void TForm::DoCreate() {
    // The components are finished before the form's own Loaded, and both before OnCreate, whose
    // handler can rely on them.
    for (TComponent* c : Components()) c->Loaded();
    Loaded();
    if (OnCreate) OnCreate(this);
}

void TForm::DoDestroy() {
    if (destroyed_) return;
    // Set before the handler runs, so OnDestroy fires once even if DoDestroy is called again from
    // within it or by the destructor.
    destroyed_ = true;
    if (OnDestroy) OnDestroy(this);
}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() {
    // Reset on every call, so that Run can loop again after an earlier Terminate.
    terminated_ = false;
    if (sdlStarted_) return;
    ChooseSoftwareRasterizerThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // These need the video system running and take effect when a window is created, so they stand
    // after the start and before any Handle call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window only shows finished pictures: without depth and stencil buffers the rasterizer
    // copies them there on its fast path.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0); // an opaque window: the picture's alpha is not shown
    // Set last, so a failed start can be tried again.
    sdlStarted_ = true;
}

// Receives what handlers throw in the loop. EHalt is not a std::exception, so it passes the catch
// clauses below and leaves Run.
void TApplication::HandleException(const std::exception& e) {
    if (OnException) OnException(this, e);
    else
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s", e.what());
}

bool TApplication::ProcessMessages() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // A quit request takes the same path as closing the main window, so OnClose still
            // runs. Without a main form the loop is ended directly.
            if (mainForm_) {
                TMessage m;
                m.Msg = WM_CLOSE;
                try { mainForm_->Perform(m); } catch (const std::exception& ex) { HandleException(ex); }
            } else {
                terminated_ = true;
            }
            continue;
        }
        Uint32 windowId = 0;
        switch (e.type) {
        case SDL_KEYDOWN: case SDL_KEYUP: windowId = e.key.windowID; break;
        case SDL_WINDOWEVENT: windowId = e.window.windowID; break;
        case SDL_DROPBEGIN: case SDL_DROPFILE: case SDL_DROPCOMPLETE: windowId = e.drop.windowID; break;
        default: continue;
        }
        TForm* target = nullptr;
        for (auto& f : forms_)
            if (f->WindowId() == windowId) target = f.get();
        // An event whose window belongs to no form goes to the main form.
        if (!target) target = mainForm_;
        if (!target) {
            // DispatchWindowEvent normally frees the name; with no form to receive the drop it has
            // to happen here.
            if (e.type == SDL_DROPFILE && e.drop.file) SDL_free(e.drop.file);
            continue;
        }
        try {
            target->DispatchWindowEvent(&e);
        } catch (const std::exception& ex) {
            // An exception from one event is reported and the rest of the queue is still handled.
            HandleException(ex);
        }
    }
    return !terminated_;
}

void TApplication::Run() {
    while (!terminated_) {
        if (!ProcessMessages()) break;
        bool done = true;
        if (OnIdle) {
            try {
                OnIdle(this, done);
            } catch (const std::exception& ex) {
                HandleException(ex);
            }
        }
        // While done stays true the loop rests for up to 10 ms and wakes early for an event. The
        // null argument leaves that event in the queue for ProcessMessages. An OnIdle that sets
        // done to false is called again without the wait.
        if (done && !terminated_) SDL_WaitEventTimeout(nullptr, 10);
    }
    DestroyForms();
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        forms_.pop_back(); // the main form was made first, so it goes last
    }
    // Points at a form that forms_ owned, so it must not outlive the loop above.
    mainForm_ = nullptr;
}

TApplication& Application() {
    static TApplication* app = new TApplication; // lives to the end of the process
    return *app;
}

// Keeps no count as Windows does: one show undoes any number of hides. The result is 0 for shown
// and -1 for hidden.
int ShowCursor(bool show) {
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    return show ? 0 : -1;
}

} // namespace platform
