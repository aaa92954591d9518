/*
 * Brings up and tears down the DirectDraw 7 and Direct3D 7 objects behind one form.
 * InitializeDisplay is the centre: it drops the old set through ReleaseAll, creates driver,
 * surfaces, clipper, palette and 3D device in the order they depend on each other, then has the
 * keepers rebuild their surfaces. The form's create and paint events and its window procedure are
 * hooked to start and restore this. NotInitialized, KeepersActive, Released and Destroying decide
 * which steps run. A failed creation leaves a null pointer, so later steps test pointers before
 * use.
 */
#include "display/lumex.h"

#include "display/lumexgensurface.h"
#include "display/lumexsurface.h"
#include "display/lumexsurfacekeeper.h"
#include "display/lumextexture.h"
#include "display/lumextexturekeeper.h"
#include "platform/win32/desktop.h"
#include "platform/win32/dialogs.h"

#include <algorithm>
#include <cstdio>

using namespace platform;

// Present reads both rectangles afresh for each frame. They are globals, so every TLumex in the
// process shares them.
RECT PresentSourceRect;
RECT PresentDestRect;

// The log is built on the first call, so it is ready whatever the order of static initialization.
// All TLumex instances share it, and with it the debug options.
tcomponentlog& LumexLog() {
    static tcomponentlog log("lumex.debug");
    return log;
}

namespace {

// Pads to sixteen hex digits: 0x1F becomes 000000000000001F. With the closing zero that takes 17
// of the 24 bytes.
std::string Hex16(std::uint32_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%.16X", value);
    return text;
}

// Context for the enumeration callbacks, which capture nothing and so get their state through the
// void pointer. SearchAccelerator leaves name null because it chooses by capability.
struct DriverSearch {
    TLumex* self;
    const std::string* name;
    GUID guid;
    bool hasGuid = false;
    bool found = false;
};

// systemMemory tells CreateDepthBuffer where to put the depth surface. A null noDevice or noDepth
// means that this failure gets no message of its own.
struct DeviceKindInfo {
    const GUID* guid;
    bool systemMemory;
    const char* use;
    const char* noDevice;
    const char* noDepth;
};

// The order is the order of preference in Initialize3D, and the index is what DeviceKind stores.
// The option tests there go by the same index, and entries 0 and 1 count as hardware, so a
// reordering must change both places together.
const DeviceKindInfo kKinds[6] = {
    {&IID_IDirect3DTnLHalDevice, false, "T&L HALデバイスを使用します", "T&L HALデバイスが作れません",
     "T&L HALデバイス用Zバッファが作れません"},
    {&IID_IDirect3DHALDevice, false, "HALデバイスを使用します", "HALデバイスが作れません",
     "HALデバイス用Zバッファが作れません"},
    {&IID_IDirect3DMMXDevice, true, "MMXエミュレーションデバイスを使用します", nullptr, nullptr},
    {&IID_IDirect3DRGBDevice, true, "RGBエミュレーションデバイスを使用します", nullptr, nullptr},
    {&IID_IDirect3DRampDevice, true, "Rampエミュレーションデバイスを使用します", nullptr, nullptr},
    {&IID_IDirect3DRefDevice, true, "リファレンスラスタライザを使用します", nullptr, nullptr},
};

// Releases a checked object: a count of references left other than 0 is a failure.
template <class T>
void CheckedRelease(T*& object, const char* failure, const char* done) {
    if (!object) return;
    const ULONG left = object->Release();
    // The pointer is cleared before the count is checked, so the member is already null whatever
    // CheckResult does with a failure. A second call then returns at once.
    object = nullptr;
    TLumex::CheckResult(static_cast<std::int32_t>(left), failure);
    TLumex::DetailedLog(done);
}

// For objects whose remaining reference count is of no interest: it is not looked at, so
// references held elsewhere go unreported.
template <class T>
void PlainRelease(T*& object, const char* done) {
    if (!object) return;
    object->Release();
    object = nullptr;
    TLumex::DetailedLog(done);
}

} // namespace

// ---- log and result check ----

void TLumex::DebugLog(const std::string& message) { LumexLog().DebugLog(message); }
void TLumex::DetailedLog(const std::string& message) { LumexLog().DetailedLog(message); }
std::int32_t TLumex::CheckResult(std::int32_t result, const std::string& message) {
    return LumexLog().CheckResult(result, message);
}

// Splits the option bits into three switches of the shared log. The last call wins for all
// instances.
void TLumex::SetDebugOption(TLumexDebugOption value) {
    debugOption_ = value;
    tcomponentlog& log = LumexLog();
    log.Halt = (value & lxoHaltOnError) != 0;
    log.Log = (value & lxoDebugMessage) != 0;
    log.Detailed = (value & lxoDetailedLog) != 0;
}

void TLumex::SetDisableScreenSaver(bool value) {
    disableScreenSaver_ = value;
    // The sense is inverted: disabling set to true means enabled set to false.
    SetScreenSaverEnabled(!value);
}

// ---- life ----

TLumex::TLumex(TForm* owner) : TComponent(owner), form_(owner) {
    Released = false;
    Destroying = false;
    // While this is true ReleaseAll stops before it releases anything, and InitializeDisplay
    // neither rebuilds kept surfaces nor fires OnChangeDisplayMode. FormCreateHook clears it.
    NotInitialized = true;
    KeepersActive = false;
    // The form's own handlers are saved before they are replaced, so that the hooks can call them
    // and UnhookForm can put them back.
    formOnPaint_ = form_->OnPaint;
    formOnCreate_ = form_->OnCreate;
    form_->OnPaint = [this](TObject* sender) { FormPaintHook(sender); };
    form_->OnCreate = [this](TObject* sender) { FormCreateHook(sender); };
    // Read before Loaded can change the setting; the destructor uses it to bring the screen saver
    // back to this state.
    ScreenSaverWasActive = ScreenSaverEnabled();
    // Fills DriverList with lines of the form "description (name)". FindDriver builds the same
    // text and compares it exactly, so the two formats must stay equal.
    DirectDrawEnumerateA(
        [](GUID*, const char* description, const char* name, void* context) -> BOOL {
            auto* list = static_cast<std::vector<std::string>*>(context);
            list->push_back(std::string(description ? description : "") + " (" + (name ? name : "") + ")");
            DetailedLog("Enumerated DDraw Driver ... " + list->back());
            return DDENUMRET_OK;
        },
        &DriverList);
}

TLumex::~TLumex() {
    // Must be set before ReleaseAll, which releases Direct3DRM only while this is true.
    Destroying = true;
    DriverList.clear();
    SetDisableScreenSaver(!ScreenSaverWasActive);
    // The handler runs while the display objects still exist. ReleaseAll then needs the keepers,
    // so their lists are cleared only at the end.
    if (OnDestroy) OnDestroy(this);
    ReleaseAll();
    UnhookForm();
    // Kept objects that outlive the component no longer know it.
    for (auto& k : textureKeepers_) k->Texture->Owner = nullptr;
    for (auto& k : surfaceKeepers_) k->Surface->Owner = nullptr;
    textureKeepers_.clear();
    surfaceKeepers_.clear();
}

void TLumex::UnhookForm() {
    // While the form frees its components its own members are gone; Owner() is cleared then.
    if (!Owner()) return;
    // Without the subclassed_ test, a form destroyed before its create hook finished would get an
    // empty previousWndProc_ as its window procedure.
    if (subclassed_) form_->WindowProc = previousWndProc_;
    subclassed_ = false;
    form_->OnPaint = formOnPaint_;
    form_->OnCreate = formOnCreate_;
}

// Sends the stored values through their setters once more, so that they reach the system and the
// log even if loading filled the fields directly.
void TLumex::Loaded() {
    TComponent::Loaded();
    SetDisableScreenSaver(disableScreenSaver_);
    SetDebugOption(debugOption_);
}

// ---- the form's hooks ----

void TLumex::FormCreateHook(TObject* sender) {
    WindowHandle = form_->Handle();
    // A window cannot change the colour depth, so a mismatch ends the program. With
    // InitialBitDepth 16 on a 32-bit desktop the message appears and Halt(1) follows;
    // InitialBitDepth 0 accepts any depth.
    if (autoDisplayModeInitialize_ && !InitializeFullScreen && InitialBitDepth != 0 &&
        GetDisplayBitDepth() != InitialBitDepth) {
        char text[256];
        std::snprintf(text, sizeof text, "画面モードが不適切です。色数を %d ビットに設定して、起動しなおしてください。",
                      InitialBitDepth);
        MessageBoxA(text, "", MB_OK | MB_ICONWARNING);
        Halt(1);
    }
    // A small windowed setup comes first because IsDisplayModeAvailable needs a DirectDraw object
    // to list the modes.
    InitializeDisplay(false, 128, 128, GetDisplayBitDepth(), 0, "");
    if (autoDisplayModeInitialize_) {
        DisplayWidth = InitialScreenWidth;
        DisplayHeight = InitialScreenHeight;
        DisplayFullScreen = InitializeFullScreen;
        DisplayBitDepth = InitialBitDepth;
    }
    // The rest runs once. A second pass would save the hook itself as previousWndProc_, and
    // WindowProc would then call itself without end.
    if (!NotInitialized) return;
    // Has to be cleared before the next InitializeDisplay: otherwise ReleaseAll would return early
    // and the 128 x 128 objects would be overwritten without being released.
    NotInitialized = false;
    bool needChange = true;
    if (autoDisplayModeInitialize_) {
        // True only for a full-screen mode the driver does not list; a windowed setup is not
        // checked. The small window then stays, and OnInit learns through needChange that a mode
        // is still to be chosen. Without automatic setup needChange is true as well.
        needChange = DisplayFullScreen && !IsDisplayModeAvailable(DisplayWidth, DisplayHeight, DisplayBitDepth, 0);
        if (!needChange)
            InitializeDisplay(DisplayFullScreen != 0, DisplayWidth, DisplayHeight, DisplayBitDepth, 0, "");
    }
    if (formOnCreate_) formOnCreate_(sender);
    // Set after the start-up calls, so they rebuild no kept surfaces. From here on each
    // InitializeDisplay rebuilds them and fires OnChangeDisplayMode.
    KeepersActive = true;
    if (OnInit) OnInit(sender, needChange);
    // Hooked last, so messages caused by the setup above go to the form's own procedure.
    previousWndProc_ = form_->WindowProc;
    form_->WindowProc = [this](TMessage& m) { WindowProc(m); };
    subclassed_ = true;
}

void TLumex::FormPaintHook(TObject* sender) {
    // An inactive form skips everything, its own OnPaint handler included.
    if (!form_->Active()) return;
    if (formOnPaint_) formOnPaint_(sender);
    // InitializeDisplay holds Released true while it works, so a paint arriving in the middle does
    // not touch half-built surfaces.
    if (Released) return;
    RestoreSurfaces();
    UpdatePalette();
    // Restoring a lost DirectDraw surface brings back its memory but not its picture, so the
    // handler comes after the restore, when there is something to draw into again.
    if (OnRestore) OnRestore(this);
}

void TLumex::EnterMenuLoop() {
    if (DisplayFullScreen) {
        int w, h;
        DesktopSize(w, h);
        form_->SetBounds(0, 0, w, h);
    }
    // Menus are drawn by GDI. With a flip chain another buffer may be showing, so the GDI surface
    // is brought to the front before the menu opens.
    if (DirectDraw) DirectDraw->FlipToGDISurface();
}

void TLumex::WindowProc(TMessage& m) {
    switch (m.Msg) {
    case WM_MOVE:
        // Full screen pins the form to the origin. The position test matters: SetBounds may itself
        // cause a WM_MOVE, and at (0, 0) the chain ends.
        if (DisplayFullScreen && (form_->Left() != 0 || form_->Top() != 0))
            form_->SetBounds(0, 0, form_->Width(), form_->Height());
        break;
    case WM_SIZE:
        // A maximized full-screen form is turned back into a normal one of desktop size.
        if (DisplayFullScreen && form_->WindowState() == TWindowState::wsMaximized) {
            int w, h;
            DesktopSize(w, h);
            form_->SetWindowState(TWindowState::wsNormal);
            form_->SetBounds(form_->Left(), form_->Top(), w, h);
        }
        break;
    case WM_GETMINMAXINFO:
        if (DisplayFullScreen && m.LParam) {
            int w, h;
            DesktopSize(w, h);
            auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
            // Smallest, largest and maximized size are all the desktop size, so a full-screen form
            // cannot be resized.
            info->ptMaxSizeX = info->ptMinTrackSizeX = info->ptMaxTrackSizeX = w;
            info->ptMaxSizeY = info->ptMinTrackSizeY = info->ptMaxTrackSizeY = h;
            info->ptMaxPositionX = info->ptMaxPositionY = 0;
        }
        break;
    case WM_ENTERMENULOOP:
        EnterMenuLoop();
        if (OnEnterMenuLoop) OnEnterMenuLoop(this);
        break;
    case WM_EXITMENULOOP:
        if (OnExitMenuLoop) OnExitMenuLoop(this);
        break;
    case WM_QUERYNEWPALETTE:
        UpdatePalette();
        break;
    default:
        break;
    }
    // Every message goes on to the earlier procedure, also those handled above, so the form still
    // sees them and has the last word on their results.
    if (previousWndProc_) previousWndProc_(m);
    else form_->DefaultWndProc(m);
}

// ---- display modes ----

int TLumex::GetDisplayBitDepth() { return ScreenBitsPerPixel(); }

// A zero argument matches anything: (640, 480, 16, 0) accepts that mode at any refresh rate.
// Without a DirectDraw object the answer is false.
bool TLumex::IsDisplayModeAvailable(int width, int height, int bitDepth, int refreshRate) {
    if (!DirectDraw) return false;
    std::vector<DDSURFACEDESC2> modes;
    DirectDraw->EnumDisplayModes(0, nullptr, &modes, [](DDSURFACEDESC2* mode, void* context) -> HRESULT {
        auto& list = *static_cast<std::vector<DDSURFACEDESC2>*>(context);
        list.push_back(*mode);
        // Collecting stops with the 256th mode; a mode listed after it counts as not available.
        return list.size() >= 256 ? DDENUMRET_CANCEL : DDENUMRET_OK;
    });
    for (const DDSURFACEDESC2& m : modes) {
        if ((width == 0 || static_cast<DWORD>(width) == m.dwWidth) &&
            (height == 0 || static_cast<DWORD>(height) == m.dwHeight) &&
            (bitDepth == 0 || static_cast<DWORD>(bitDepth) == m.ddpfPixelFormat.dwRGBBitCount) &&
            (refreshRate == 0 || static_cast<DWORD>(refreshRate) == m.dwRefreshRate))
            return true;
    }
    return false;
}

void TLumex::InitializeFullScreenMode(int width, int height, int bitDepth, int refreshRate,
                                      const std::string& driverName) {
    InitializeDisplay(true, width, height, bitDepth, refreshRate, driverName);
}

void TLumex::InitializeWindowedMode(int width, int height) {
    // A window keeps the depth of the desktop; the depth passed here appears only in the log line.
    InitializeDisplay(false, width, height, DisplayBitDepth, 0, "");
}

// ---- DirectDraw creation ----

void TLumex::CreateDefaultDriver() {
    IDirectDraw7* dd = nullptr;
    // The null GUID selects the active display driver. On failure DirectDraw stays null and
    // InitializeDisplay skips the surface, palette and 3D steps.
    const HRESULT r = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr);
    DirectDraw = r == DD_OK ? dd : nullptr;
    CheckResult(r, "DirectDrawオブジェクトが作成できません");
    DetailedLog("DirectDrawオブジェクトを作成しました");
}

bool TLumex::FindDriver(const std::string& name) {
    DriverSearch search{this, &name, GUID{}};
    DirectDrawEnumerateA(
        [](GUID* guid, const char* description, const char* driverName, void* context) -> BOOL {
            auto& s = *static_cast<DriverSearch*>(context);
            const std::string line = std::string(description ? description : "") + " (" + (driverName ? driverName : "") + ")";
            // The whole line must match, description and name in brackets, as it stands in
            // DriverList.
            if (line != *s.name) return DDENUMRET_OK;
            IDirectDraw7* dd = nullptr;
            // A matching driver that cannot be created does not end the search. If no other line
            // matches, the result is false and the caller falls back to the default driver.
            if (DirectDrawCreateEx(guid, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != DD_OK || !dd)
                return DDENUMRET_OK;
            s.self->DirectDraw = dd;
            s.found = true;
            DetailedLog("DirectDrawオブジェクトを作成しました");
            char ptr[32];
            std::snprintf(ptr, sizeof ptr, "%p", static_cast<void*>(dd));
            DetailedLog("Created DDraw Driver ... " + line + " " + ptr);
            return DDENUMRET_CANCEL;
        },
        &search);
    return search.found;
}

// Creates each secondary driver on trial and keeps the first that offers 3D. The chosen object
// goes straight into DirectDraw; false leaves that member as it was.
bool TLumex::SearchAccelerator() {
    DriverSearch search{this, nullptr, GUID{}};
    DirectDrawEnumerateA(
        [](GUID* guid, const char* description, const char*, void* context) -> BOOL {
            auto& s = *static_cast<DriverSearch*>(context);
            DetailedLog(std::string("Enumerated DDraw Driver ... ") + (description ? description : ""));
            // It is passed over because the caller takes the default driver anyway when this
            // search finds nothing.
            if (!guid) return DDENUMRET_OK; // the primary display driver
            IDirectDraw7* dd = nullptr;
            const HRESULT r = DirectDrawCreateEx(guid, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr);
            if (CheckResult(r, "DirectDrawオブジェクトの作成に失敗しました") != 0 || !dd) return DDENUMRET_OK;
            DetailedLog("DirectDrawオブジェクトをテスト作成しました");
            DDCAPS caps, hel;
            dd->GetCaps(&caps, &hel);
            // Both bits are needed: the driver can do 3D, and it can make surfaces that serve as a
            // 3D render target.
            if ((caps.dwCaps & DDCAPS_3D) && (caps.ddsCaps.dwCaps & DDSCAPS_3DDEVICE)) {
                DetailedLog("テスト作成されたDirectDrawオブジェクトを採用します");
                s.self->DirectDraw = dd;
                s.found = true;
                return DDENUMRET_CANCEL;
            }
            // A rejected trial object is released before the next driver is tried.
            dd->Release();
            DetailedLog("テスト用DirectDrawオブジェクトを解放しました");
            return DDENUMRET_OK;
        },
        &search);
    return search.found;
}

HRESULT TLumex::GetDriverCaps(DDCAPS* driver, DDCAPS* emulation) {
    return DirectDraw ? DirectDraw->GetCaps(driver, emulation) : DDERR_INVALIDOBJECT;
}

// ---- initialization ----

void TLumex::InitializeDisplay(bool fullScreen, int width, int height, int bitDepth, int refreshRate,
                               const std::string& driverName) {
    {
        char line[160];
        std::snprintf(line, sizeof line, "スクリーンモード%d x %d x %d として初期化を開始します", width, height, bitDepth);
        DetailedLog(line);
    }
    if (fullScreen) form_->Show();
    // Stays true until all objects are in place, which keeps FormPaintHook away from them.
    Released = true;
    ReleaseAll();
    if (form_->Handle() != WindowHandle) WindowHandle = form_->Handle(); // the window procedure follows the form

    if (!fullScreen) {
        DetailedLog("ウィンドウモードで初期化を開始します");
        CreateDefaultDriver();
    } else {
        DetailedLog("フルスクリーンで初期化を開始します");
        if (!driverName.empty()) {
            DetailedLog("指定されたドライバ " + driverName + " を使用します");
            if (!FindDriver(driverName)) {
                DetailedLog("指定されたドライバが見つからなかったので、デフォルトのドライバを使用します");
                CreateDefaultDriver();
            }
        } else {
            DetailedLog("デフォルトのドライバを使用します");
            // Without Use3D the search is not run at all. With it, a secondary 3D driver is
            // preferred to the default one.
            if (!(Use3D && SearchAccelerator())) CreateDefaultDriver();
        }
    }
    DDCAPS caps, hel;
    GetDriverCaps(&caps, &hel);
    DetailedLog("Caps:" + Hex16(caps.dwCaps));
    HardwareCapable = (caps.dwCaps & DDCAPS_3D) != 0;

    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* back = nullptr;
    if (DirectDraw) {
        if (fullScreen) {
            form_->SetBounds(0, 0, width, height);
            // The exclusive level has to come first: DirectDraw grants the mode change and the
            // flip chain only to a window that holds it.
            CheckResult(DirectDraw->SetCooperativeLevel(WindowHandle, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN |
                                                                          DDSCL_ALLOWREBOOT | DDSCL_ALLOWMODEX),
                        "協調レベルの設定に失敗しました");
            char line[160];
            std::snprintf(line, sizeof line, "画面モード%dx%dx%dの初期化に失敗しました", width, height, bitDepth);
            // The stand-in shows a set mode as desktop full screen, the back buffer scaled into it.
            CheckResult(DirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                   static_cast<DWORD>(bitDepth), static_cast<DWORD>(refreshRate), 0),
                        line);
            // Read after the mode change so that the new depth counts. At 8 bits this turns false,
            // and Initialize3D passes over both hardware kinds.
            HardwareCapable = HardwareCapable && GetDisplayBitDepth() > 8;

            DDSURFACEDESC2 desc;
            desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
            // Primary surface and one back buffer are made together as a flip chain. The chain
            // carries the 3D flag because the device renders into its back buffer.
            desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (Use3D ? DDSCAPS_3DDEVICE : 0);
            desc.dwBackBufferCount = 1;
            HRESULT r = DirectDraw->CreateSurface(&desc, &primary, nullptr);
            if (r != DD_OK) primary = nullptr;
            CheckResult(r, "プライマリ・サーフェスの作成に失敗しました");
            DDSCAPS2 backCaps;
            backCaps.dwCaps = DDSCAPS_BACKBUFFER;
            // The back buffer belongs to the chain, so it is fetched and not created. Fetching
            // adds a reference, which ReleaseAll gives back separately.
            r = primary ? primary->GetAttachedSurface(&backCaps, &back) : DDERR_INVALIDOBJECT;
            if (r != DD_OK) back = nullptr;
            CheckResult(r, "バックバッファの作成に失敗しました");
            int w, h;
            DesktopSize(w, h);
            form_->SetBounds(0, 0, w, h);
            form_->BringToFront();
        } else {
            CheckResult(DirectDraw->SetCooperativeLevel(WindowHandle, DDSCL_NORMAL), "協調レベルの設定に失敗しました");
            HardwareCapable = HardwareCapable && GetDisplayBitDepth() > 8;
            DDSURFACEDESC2 desc;
            desc.dwFlags = DDSD_CAPS;
            desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
            HRESULT r = DirectDraw->CreateSurface(&desc, &primary, nullptr);
            if (r != DD_OK) primary = nullptr;
            CheckResult(r, "プライマリ・サーフェスの作成に失敗しました");

            // A window has no flip chain. Its back buffer is a plain off-screen surface that
            // Present copies to the primary one.
            DDSURFACEDESC2 bd;
            bd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            bd.dwWidth = static_cast<DWORD>(width);
            bd.dwHeight = static_cast<DWORD>(height);
            DWORD memory = DDSCAPS_VIDEOMEMORY;
            // With 3D the back buffer must lie where the device can render: video memory for
            // hardware, system memory for the emulations. If HardwareCapable is false, or both
            // hardware kinds are switched off, bmtDefault and bmtCompatible both give system
            // memory. Without 3D they differ: bmtDefault takes video memory, bmtCompatible system
            // memory.
            switch (BackBufferLocationAtWindowed) {
            case TLumexBackBufferMemoryType::bmtDefault:
            case TLumexBackBufferMemoryType::bmtCompatible:
                if (Use3D) {
                    const bool noHardware = (D3DOptions & DontUseTnLHAL) && (D3DOptions & DontUseHAL);
                    memory = !HardwareCapable || noHardware ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY;
                } else {
                    memory = BackBufferLocationAtWindowed == TLumexBackBufferMemoryType::bmtDefault
                                 ? DDSCAPS_VIDEOMEMORY
                                 : DDSCAPS_SYSTEMMEMORY;
                }
                break;
            case TLumexBackBufferMemoryType::bmtSystemMemory: memory = DDSCAPS_SYSTEMMEMORY; break;
            case TLumexBackBufferMemoryType::bmtVideoMemory: memory = DDSCAPS_VIDEOMEMORY; break;
            }
            bd.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory | (Use3D ? DDSCAPS_3DDEVICE : 0);
            r = DirectDraw->CreateSurface(&bd, &back, nullptr);
            if (r != DD_OK) {
                back = nullptr;
                // When video memory was refused, the retry leaves the place to the driver. The 0
                // in memory then picks the third log text below.
                bd.ddsCaps.dwCaps &= ~DDSCAPS_VIDEOMEMORY;
                memory = 0;
                r = DirectDraw->CreateSurface(&bd, &back, nullptr);
                if (r != DD_OK) back = nullptr;
                CheckResult(r, "バックバッファの作成に失敗しました");
            }
            DetailedLog(memory == DDSCAPS_VIDEOMEMORY    ? "バックバッファをビデオメモリに配置します"
                        : memory == DDSCAPS_SYSTEMMEMORY ? "バックバッファをシステムメモリに配置します"
                                                         : "バックバッファをドライバのデフォルトの位置(おそらくビデオメモリ)に配置します");
        }
        // Made in both modes: it limits copies to the visible part of the form, and in a window
        // the Retained-Mode device is created from it.
        CreateClipper();
        if (Clipper && primary)
            CheckResult(primary->SetClipper(Clipper), "Clipperのプライマリサーフェスへの割り当てに失敗しました");
    }

    // Common part.
    DisplayBitDepth = GetDisplayBitDepth();
    // Assigned after ReleaseAll has run, since that reads DisplayFullScreen to decide whether to
    // restore the display mode.
    DisplayFullScreen = fullScreen;
    DisplayRefreshRate = refreshRate;
    DisplayWidth = width;
    DisplayHeight = height;
    // Both wrappers are made even if creation failed, so a non-null Primary or BackBuffer can hold
    // a null Surface. Users must test both.
    Primary = std::make_unique<TLumexGenSurface>(this, primary, width, height);
    BackBuffer = std::make_unique<TLumexGenSurface>(this, back, width, height);
    PlainRelease(Palette, "パレットを解放しました");
    FillPalette(fullScreen);
    // Only an 8-bit display has a palette. The entries must be filled before this point because
    // CreatePalette takes them as its start values.
    if (GetDisplayBitDepth() == 8 && DirectDraw) {
        IDirectDrawPalette* palette = nullptr;
        const HRESULT r = DirectDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, PaletteEntries.data(), &palette, nullptr);
        Palette = r == DD_OK ? palette : nullptr;
        CheckResult(r, "DirectDrawPaletteの作成に失敗しました");
        if (Palette && primary) CheckResult(primary->SetPalette(Palette), "DirectDrawPaletteのFrontBufferへの割り当てに失敗しました");
        if (Palette && back) CheckResult(back->SetPalette(Palette), "DirectDrawPaletteのBackBufferへの割り当てに失敗しました");
    }
    if (Use3D && DirectDraw) Initialize3D(fullScreen, width, height);
    Released = false;
    // False during both start-up calls. On later mode changes the kept surfaces are rebuilt before
    // OnChangeDisplayMode, so the handler can draw with them.
    if (!NotInitialized && KeepersActive) {
        RebuildKeptSurfaces();
        if (OnChangeDisplayMode) OnChangeDisplayMode(this);
    }
}

void TLumex::CreateClipper() {
    IDirectDrawClipper* clipper = nullptr;
    const HRESULT r = DirectDraw->CreateClipper(0, &clipper, nullptr);
    Clipper = r == DD_OK ? clipper : nullptr;
    CheckResult(r, "Clipperオブジェクトの作成に失敗しました");
    if (Clipper) CheckResult(Clipper->SetHWnd(0, form_->Handle()), "Clipperのフォームへの割り当てに失敗しました");
}

void TLumex::FillPalette(bool fullScreen) {
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& e = PaletteEntries[static_cast<std::size_t>(i)];
        if (Use3D && fullScreen) {
            // Index bits are RRRGGGBB, each part stretched to 0..255. Index 182 is 101 101 10: red
            // and green 5 * 255 / 7 = 182, blue 2 * 255 / 3 = 170.
            e.peRed = static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7);
            e.peGreen = static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7);
            e.peBlue = static_cast<std::uint8_t>((i & 3) * 255 / 3);
            e.peFlags = 0x40;
        } else if (Use3D) {
            // The colours stay (there is no system palette to read); the flags reserve the system entries.
            e.peFlags = (i < 10 || i > 245) ? 0x40 : 1;
        } else {
            e.peFlags = 4;
        }
    }
}

void TLumex::UpdatePalette() {
    // DisplayBitDepth is the depth noted at the last setup; deeper modes have nothing to update.
    if (DisplayBitDepth != 8) return;
    if (DisplayFullScreen && Palette)
        CheckResult(Palette->SetEntries(0, 0, 256, PaletteEntries.data()), "パレットが更新できませんでした");
    // A window has no system palette to realize here.
}

// ---- 3D stage ----

HRESULT TLumex::CreateDeviceOfKind(const GUID& kind, IDirect3DDevice7** device) {
    // Initialize3D goes on after a failed step, so null objects can arrive here. The error code
    // makes it try the next kind.
    if (!Direct3D || !BackBuffer || !BackBuffer->Surface) return DDERR_INVALIDOBJECT;
    return Direct3D->CreateDevice(kind, BackBuffer->Surface, device);
}

HRESULT TLumex::CreateDepthSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface) {
    return DirectDraw ? DirectDraw->CreateSurface(desc, surface, nullptr) : DDERR_INVALIDOBJECT;
}

// Runs once for each device kind tried, so it first removes what the previous try left. True also
// when the options ask for no depth buffer; false sends the caller to the next kind.
bool TLumex::CreateDepthBuffer(const GUID& kind, bool systemMemory) {
    ZBuffer.reset();
    if (depthSurface_) {
        // Detached before its release, since the back buffer lives on and would otherwise keep the
        // old depth surface attached.
        if (BackBuffer && BackBuffer->Surface) BackBuffer->Surface->DeleteAttachedSurface(0, depthSurface_);
        depthSurface_->Release();
        depthSurface_ = nullptr;
    }
    // The stencil option wins and brings depth with it, whether or not MakeZBuffer is set.
    const bool stencil = (D3DOptions & MakeStencilBuffer) != 0;
    if (!stencil && !(D3DOptions & MakeZBuffer)) return true;

    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = BackBuffer ? static_cast<DWORD>(BackBuffer->Width) : 0;
    desc.dwHeight = BackBuffer ? static_cast<DWORD>(BackBuffer->Height) : 0;
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (systemMemory ? DDSCAPS_SYSTEMMEMORY : 0);
    desc.ddpfPixelFormat = DDPIXELFORMAT{};
    desc.ddpfPixelFormat.dwFlags = 0;
    struct Search {
        DWORD wanted = 0;
        bool stencil = false;
        bool found = false;
        DDPIXELFORMAT format;
    } search;
    search.wanted = stencil ? (DDPF_ZBUFFER | DDPF_STENCILBUFFER) : DDPF_ZBUFFER;
    search.stencil = stencil;
    if (Direct3D)
        Direct3D->EnumZBufferFormats(kind, [](DDPIXELFORMAT* f, void* context) -> HRESULT {
            auto& s = *static_cast<Search*>(context);
            // The flags must be equal, not just contain the wanted bits: when plain depth is asked
            // for, a format that also has stencil is passed over. The first match ends the
            // enumeration.
            if (f->dwFlags != s.wanted) return D3DENUMRET_OK;
            char line[200];
            std::snprintf(line, sizeof line, "%s...ZDepth=%d SDepth=%d Mask=(Z:%.8x S:%.8x L:%.8x)",
                          s.stencil ? "列挙されたステンシルバッファのフォーマット" : "列挙されたZバッファのフォーマット",
                          static_cast<int>(f->dwZBufferBitDepth), static_cast<int>(f->dwStencilBitDepth), f->dwZBitMask,
                          f->dwStencilBitMask, f->dwLuminanceAlphaBitMask);
            DetailedLog(line);
            s.format = *f;
            s.found = true;
            return D3DENUMRET_CANCEL;
        }, &search);
    if (search.found) desc.ddpfPixelFormat = search.format;

    IDirectDrawSurface7* surface = nullptr;
    if (CreateDepthSurface(&desc, &surface) != DD_OK || !surface) {
        DetailedLog(stencil ? "ステンシルバッファの作成に失敗しました" : "Zバッファの作成に失敗しました");
        return false;
    }
    // Stored before attaching, so that after a failed attach the next try or ReleaseAll still
    // finds and releases it.
    depthSurface_ = surface;
    if (!BackBuffer || !BackBuffer->Surface || BackBuffer->Surface->AddAttachedSurface(surface) != DD_OK) {
        DetailedLog(stencil ? "ステンシルバッファのアタッチに失敗しました" : "Zバッファのアタッチに失敗しました");
        return false;
    }
    ZBuffer = std::make_unique<TLumexGenSurface>(this, surface, BackBuffer->Width, BackBuffer->Height);
    DetailedLog(stencil ? "ステンシルバッファを作成しました" : "Zバッファを作成しました");
    return true;
}

void TLumex::Initialize3D(bool fullScreen, int width, int height) {
    void* d3d = nullptr;
    HRESULT r = DirectDraw->QueryInterface(IID_IDirect3D7, &d3d);
    Direct3D = r == DD_OK ? static_cast<IDirect3D7*>(d3d) : nullptr;
    CheckResult(r, "Direct3Dオブジェクトの作成に失敗しました");
    // This interface outlives mode changes, because ReleaseAll frees it only on destruction. It is
    // therefore created once.
    if (!Direct3DRM) {
        IDirect3DRM* rm = nullptr;
        r = Direct3DRMCreate(&rm);
        if (r != DD_OK) rm = nullptr;
        CheckResult(r, "Direct3DRMオブジェクトの作成に失敗しました");
        if (rm) {
            void* rm3 = nullptr;
            r = rm->QueryInterface(IID_IDirect3DRM3, &rm3);
            Direct3DRM = r == DD_OK ? static_cast<IDirect3DRM3*>(rm3) : nullptr;
            CheckResult(r, "Direct3DRM3オブジェクトの作成に失敗しました");
            // The first interface served only to get version 3, which holds its own reference.
            rm->Release();
        }
    }

    HardwareAccelerated = false;
    depthSurface_ = nullptr;
    bool made = false;
    // Goes from the preferred kind downwards until one gets both its depth buffer and its device.
    // With HardwareCapable false and DontUseMMX set, the first kind tried is 3.
    for (int kind = 0; kind < 6 && !made; ++kind) {
        const bool allowed = kind == 0   ? !(D3DOptions & DontUseTnLHAL) && HardwareCapable
                             : kind == 1 ? !(D3DOptions & DontUseHAL) && HardwareCapable
                             : kind == 2 ? !(D3DOptions & DontUseMMX)
                             : kind == 3 ? !(D3DOptions & DontUseRGBEmulation)
                                         : true;
        if (!allowed) continue;
        const DeviceKindInfo& info = kKinds[kind];
        DetailedLog(info.use);
        // The depth buffer must hang on the back buffer before the device is created, because the
        // device takes it over from its render target at that moment.
        if (!CreateDepthBuffer(*info.guid, info.systemMemory)) {
            if (info.noDepth) DetailedLog(info.noDepth);
            continue;
        }
        IDirect3DDevice7* device = nullptr;
        r = CreateDeviceOfKind(*info.guid, &device);
        if (r != DD_OK || !device) {
            if (info.noDevice) DetailedLog(info.noDevice + Hex16(static_cast<std::uint32_t>(r)));
            continue;
        }
        Device = device;
        DeviceKind = static_cast<std::uint8_t>(kind);
        if (kind <= 1) HardwareAccelerated = true;
        made = true;
    }
    // Without a device there is nothing for a Retained-Mode device to follow.
    if (!fullScreen && made && DeviceKind != 0 && Direct3DRM) {
        // Reached in a window only, and not for kind 0. The GUID is copied because the call takes
        // a pointer to a non-const one.
        GUID kindGuid = *kKinds[DeviceKind].guid;
        IDirect3DRMDevice3* device = nullptr;
        r = Direct3DRM->CreateDeviceFromClipper(Clipper, &kindGuid, width, height, &device);
        RMDevice = r == DD_OK ? device : nullptr;
        CheckResult(r, "Diret3DRMデバイスの作成に失敗しました");
    }
    DetailedLog(HardwareAccelerated ? "ハードウェアアクセラレーション可" : "ハードウェアアクセラレーション不可");
}

// ---- present, restore, release ----

void TLumex::Present() {
    // Covers the time before setup and after ReleaseAll as well as failed surfaces; the frame is
    // then skipped.
    if (!Primary || !Primary->Surface || !BackBuffer || !BackBuffer->Surface) return;
    RECT source = PresentSourceRect;
    // The primary surface is the form's client area, so its origin is (0, 0).
    RECT dest = PresentDestRect;
    // Waits for the start of the vertical blank so that the copy does not show half a frame.
    // Despite its name, the option is not tied to windowed mode here.
    if (VsyncAtWindowed && DirectDraw) DirectDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    DDBLTFX fx;
    // Both modes copy and do not flip, so the back buffer keeps its picture. Rectangles of
    // different size stretch the image.
    Primary->Surface->Blt(&dest, BackBuffer->Surface, &source, DDBLT_WAIT, &fx);
}

void TLumex::RestoreSurfaces() {
    if (Primary) Primary->Restore();
    // In full screen the back buffer is part of the primary's flip chain and is restored together
    // with it.
    if (!DisplayFullScreen && BackBuffer) BackBuffer->Restore();
    if (Use3D && ZBuffer) ZBuffer->Restore();
    RestoreKeptSurfaces();
}

// Takes the objects down in reverse order of dependence, each release clearing its pointer, so it
// copes with a half-built set and with repeated calls.
void TLumex::ReleaseAll() {
    Released = true;
    if (NotInitialized) return;
    DetailedLog("…DirectDraw/3D関連オブジェクトを全て解放します…");
    if (KeepersActive) {
        // Kept surfaces and whatever OnCleanUp frees come from the device and DirectDraw, so they
        // go while both still exist.
        ReleaseKeptSurfaces();
        DetailedLog("オフスクリーンサーフェスを全て解放しました");
        if (OnCleanUp) OnCleanUp(this);
    }
    if (Use3D) {
        CheckedRelease(RMDevice, "Direct3DRMDeviceの解放に失敗しました", "Direct3DRMDeviceを解放しました");
        CheckedRelease(Device, "Direct3DDeviceの解放に失敗しました", "Direct3DDeviceを解放しました");
    }
    PlainRelease(Palette, "パレットを解放しました");
    if (Use3D) {
        // On a mode change Direct3DRM stays, and Initialize3D uses it again.
        if (Destroying) CheckedRelease(Direct3DRM, "Direct3DRM3の解放に失敗しました", "Direct3DRM3を解放しました");
        ZBuffer.reset();
        PlainRelease(depthSurface_, "Zバッファを解放しました");
        PlainRelease(Direct3D, "Direct3Dを解放しました");
    }
    PlainRelease(Clipper, "クリッパーを解放しました");
    if (BackBuffer) {
        // The surface is released here by hand before the wrapper is dropped.
        if (BackBuffer->Surface) BackBuffer->Surface->Release();
        BackBuffer.reset();
        DetailedLog("バックバッファを解放しました");
    }
    if (Primary) {
        if (Primary->Surface) Primary->Surface->Release();
        Primary.reset();
        DetailedLog("プライマリサーフェスを解放しました");
    }
    // Needs the DirectDraw object, so it comes before the last release.
    if (DirectDraw && DisplayFullScreen) DirectDraw->RestoreDisplayMode();
    // Last, because everything above was created from it. Its count is checked: a remainder shows
    // that some object still holds a reference.
    CheckedRelease(DirectDraw, "DirectDrawの解放に失敗しました", "DirectDrawを解放しました");
    DetailedLog("…DirectDraw/3D関連オブジェクト、解放終了しました…");
}

// ---- keepers ----

void TLumex::AddSurfaceKeeper(TLumexSurface* surface) {
    // Removing first keeps each surface in the list once; one added again moves to the end and
    // gets a new number.
    RemoveSurfaceKeeper(surface);
    surfaceKeepers_.push_back(std::make_unique<TLumexSurfaceKeeper>(this, surface));
    DetailedLog("サーフェスリストの" + std::to_string(surfaceKeepers_.size() - 1) + "番に追加しました");
}

void TLumex::RemoveSurfaceKeeper(TLumexSurface* surface) {
    auto it = std::find_if(surfaceKeepers_.begin(), surfaceKeepers_.end(),
                           [surface](const auto& k) { return k->Surface == surface; });
    if (it == surfaceKeepers_.end()) return;
    const auto index = it - surfaceKeepers_.begin();
    // Later entries move down by one, so the numbers in the log are positions at that moment and
    // not lasting identifiers. A surface not in the list is ignored.
    surfaceKeepers_.erase(it);
    DetailedLog("サーフェスリストの" + std::to_string(index) + "番が解放されました");
}

void TLumex::AddTextureKeeper(TLumexTexture* texture) {
    // The same rule as for surfaces: one entry per texture, the newest at the end.
    RemoveTextureKeeper(texture);
    textureKeepers_.push_back(std::make_unique<TLumexTextureKeeper>(this, texture));
    DetailedLog("テクスチャリストの" + std::to_string(textureKeepers_.size() - 1) + "番に追加しました");
}

void TLumex::RemoveTextureKeeper(TLumexTexture* texture) {
    auto it = std::find_if(textureKeepers_.begin(), textureKeepers_.end(),
                           [texture](const auto& k) { return k->Texture == texture; });
    if (it == textureKeepers_.end()) return;
    // Taken before the erase, which makes the iterator invalid.
    const auto index = it - textureKeepers_.begin();
    textureKeepers_.erase(it);
    DetailedLog("テクスチャリストの" + std::to_string(index) + "番が解放されました");
}

void TLumex::RestoreKeptSurfaces() {
    // The size is read again on each round, so an entry appended during a Restore is reached too,
    // where a held iterator could become invalid. Surfaces come before textures here.
    for (std::size_t i = 0; i < surfaceKeepers_.size(); ++i) surfaceKeepers_[i]->Restore();
    for (std::size_t i = 0; i < textureKeepers_.size(); ++i) textureKeepers_[i]->Restore();
}

void TLumex::ReleaseKeptSurfaces() {
    // Textures go first and plain surfaces after them, the opposite of RestoreKeptSurfaces. Each
    // keeper gets its current list position.
    for (std::size_t i = 0; i < textureKeepers_.size(); ++i) textureKeepers_[i]->Release(static_cast<int>(i));
    for (std::size_t i = 0; i < surfaceKeepers_.size(); ++i) surfaceKeepers_[i]->Release(static_cast<int>(i));
}

void TLumex::RebuildKeptSurfaces() {
    // Same order and numbering as the release. InitializeDisplay calls this once DirectDraw and
    // the device are in place again.
    for (std::size_t i = 0; i < textureKeepers_.size(); ++i) textureKeepers_[i]->Rebuild(static_cast<int>(i));
    for (std::size_t i = 0; i < surfaceKeepers_.size(); ++i) surfaceKeepers_[i]->Rebuild(static_cast<int>(i));
}
