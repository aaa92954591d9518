// The application object, components and the form: the window, its messages and events.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Windows virtual-key codes the game's key handlers use.
enum : std::uint16_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
    VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F12 = 0x7B
};

// Window messages the components look at.
enum : std::uint32_t {
    WM_MOVE = 0x0003, WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
    WM_GETMINMAXINFO = 0x0024, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212, WM_DROPFILES = 0x0233, WM_QUERYNEWPALETTE = 0x030F
};
constexpr int SIZE_MAXIMIZED = 2;

struct WindowRecord;
using HWND = WindowRecord*;

struct TMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};
// A window procedure; subclassing swaps it and calls the previous one.
using TWndMethod = std::function<void(TMessage&)>;

struct MINMAXINFO {
    int ptMaxSizeX, ptMaxSizeY, ptMaxPositionX, ptMaxPositionY;
    int ptMinTrackSizeX, ptMinTrackSizeY, ptMaxTrackSizeX, ptMaxTrackSizeY;
};

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using TExceptionEvent = std::function<void(TObject* sender, const std::exception& e)>;

// A component belongs to its owner, which frees it (last created, first freed).
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    // Runs once the owner's resource has set the properties.
    virtual void Loaded();
    bool IsDesigning() const { return false; }
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Frees the owned components, last created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    bool freeing_ = false;
};

enum class TBorderStyle { bsNone, bsSingle, bsSizeable };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TComponent {
public:
    TForm();
    ~TForm() override;

    // The window is made on first use.
    HWND Handle();
    bool HandleAllocated() const { return window_ != nullptr; }

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }
    void SetBorderStyle(TBorderStyle style);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBounds(int left, int top, int width, int height);
    void SetClientSize(int width, int height);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    void SetWindowState(TWindowState state);
    TWindowState WindowState() const { return windowState_; }
    // Desktop full screen (the picture is scaled into it) or a normal window.
    void SetFullScreen(bool on);
    bool FullScreen() const { return fullScreen_; }

    void Show();
    void Hide();
    bool Visible() const { return visible_; }
    void BringToFront();
    bool Active() const; // has the keyboard focus (or is the only form headless)
    void Close();        // OnClose, then the application ends its run
    void Invalidate();   // a paint message is sent on the next pump

    void DragAcceptFiles(bool accept) { acceptFiles_ = accept; }
    bool AcceptsFiles() const { return acceptFiles_; }
    // The files of the last drop (what DragQueryFileA reads while WM_DROPFILES is handled).
    const std::vector<std::string>& DroppedFiles() const { return dropped_; }

    // Window procedure: the form's own one handles the messages below and fires the events.
    TWndMethod WindowProc;
    void Perform(TMessage& message);

    // Events.
    TNotifyEvent OnCreate, OnPaint, OnDestroy, OnClose, OnActivate;
    TKeyEvent OnKeyDown, OnKeyUp;
    std::function<void(TMessage&)> OnDropFiles; // WM_DROPFILES, after DroppedFiles is filled

    // Creation as the form library runs it: Loaded of each component, then the form, then OnCreate.
    void DoCreate();
    void DoDestroy();

    // Used by the application's pump.
    void DispatchWindowEvent(const void* sdlEvent);
    void DefaultWndProc(TMessage& message);
    std::uint32_t WindowId() const;
    void* SdlWindow() const;

private:
    void ApplyBorder();
    WindowRecord* window_ = nullptr;
    std::string caption_;
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TWindowState windowState_ = TWindowState::wsNormal;
    int left_ = 0, top_ = 0, width_ = 640, height_ = 480;
    bool visible_ = false, fullScreen_ = false, acceptFiles_ = false, destroyed_ = false;
    std::vector<std::string> dropped_;
    std::vector<std::string> pendingDrop_;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize();   // SDL video, events, joystick; a run after an earlier one starts unterminated
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& Title() const { return title_; }

    // Makes the form; the first one made is the main form. The application owns it.
    template <class F, class... Args>
    F* CreateForm(Args&&... args) {
        auto form = std::make_unique<F>(std::forward<Args>(args)...);
        F* raw = form.get();
        forms_.push_back(std::move(form));
        if (!mainForm_) mainForm_ = raw;
        raw->DoCreate();
        return raw;
    }
    TForm* MainForm() const { return mainForm_; }

    // Pumps messages and calls OnIdle until the main form closes; then destroys the forms.
    void Run();
    // Handles every pending message once (no idle call); false once the run should end.
    bool ProcessMessages();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    void DestroyForms();

    TIdleEvent OnIdle;
    TExceptionEvent OnException;

private:
    void HandleException(const std::exception& e);
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool sdlStarted_ = false;
};

// The one application object.
TApplication& Application();

// Maps an SDL key code (SDL_Keycode) to a Windows virtual-key code; 0 when it has none.
std::uint16_t VirtualKeyFromSdl(std::int32_t sdlKey);

// The form whose window the handle is; null for a null handle.
TForm* FormFromHandle(HWND window);

// Shows or hides the mouse cursor over the window.
int ShowCursor(bool show);

} // namespace platform
