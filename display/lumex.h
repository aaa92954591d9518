// The display component: DirectDraw and the Direct3D device, the display mode (full screen or a
// window), the back buffer every frame is drawn into, the keeper lists of off-screen surfaces and
// textures, and the component's debug log.
#pragma once
#include "display/componentlog.h"
#include "platform/graphics/d3d.h"
#include "platform/graphics/d3drm.h"
#include "platform/graphics/ddraw.h"
#include "platform/win32/forms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Only pointers and unique_ptr members to these types appear below, so the names are enough here
// and users of this header need not see the full classes.
class TLumexGenSurface;
class TLumexSurface;
class TLumexTexture;
class TLumexSurfaceKeeper;
class TLumexTextureKeeper;

// Each value is a separate bit, so switches combine: halting plus the detailed log is 1 | 4 = 5.
enum TLumexDebugOptionItem : unsigned { lxoHaltOnError = 1, lxoDebugMessage = 2, lxoDetailedLog = 4 };
using TLumexDebugOption = unsigned;

// These are bits too: MakeZBuffer | MakeStencilBuffer is 48. The DontUse bits work in the
// negative, so a zero value excludes no kind of device but also asks for no depth or stencil
// buffer.
enum TLumexD3DOptionItem : unsigned {
    DontUseTnLHAL = 1,
    DontUseHAL = 2,
    DontUseMMX = 4,
    DontUseRGBEmulation = 8,
    MakeZBuffer = 16,
    MakeStencilBuffer = 32
};
using TLumexD3DOptions = unsigned;

// Unlike the option bits above, this and the next type name one choice at a time and cannot be
// combined.
enum class TLumexSurfaceMemoryType { smtDefault, smtCompatible, smtSystemMemory, smtVideoMemory, smtNonLocalVideoMemory };
enum class TLumexBackBufferMemoryType { bmtDefault, bmtCompatible, bmtSystemMemory, bmtVideoMemory };

using TLumexInitEvent = std::function<void(platform::TObject* sender, bool fNeedChange)>;

// The rectangles Present copies from the back buffer and to the screen (all zero until set).
extern platform::RECT PresentSourceRect;
// Both rectangles are globals, so there is one pair for the whole program and not one for each
// TLumex.
extern platform::RECT PresentDestRect;

// The component's log "lumex.debug" with its switches (halt on, log off at program start).
tcomponentlog& LumexLog();

class TLumex : public platform::TComponent {
public:
    explicit TLumex(platform::TForm* owner);
    // Must be defined where the surface and keeper classes are complete, because the unique_ptr
    // members delete them there. A destructor defaulted in this header would not compile for code
    // that sees only the forward declarations.
    ~TLumex() override;

    void Loaded() override;

    // ---- published properties ----
    TLumexDebugOption DebugOption() const { return debugOption_; }
    void SetDebugOption(TLumexDebugOption value);
    bool DisableScreenSaver() const { return disableScreenSaver_; }
    void SetDisableScreenSaver(bool value);
    bool AutoDisplayModeInitialize() const { return autoDisplayModeInitialize_; }
    void SetAutoDisplayModeInitialize(bool value) { autoDisplayModeInitialize_ = value; }

    std::int32_t InitialScreenWidth = 640;
    std::int32_t InitialScreenHeight = 480;
    std::int32_t InitialBitDepth = 0;
    bool InitializeFullScreen = false;
    std::uint32_t BackColor = 0;
    bool Use3D = false;
    // By default a depth buffer is asked for without a stencil buffer, while Use3D starts off.
    TLumexD3DOptions D3DOptions = MakeZBuffer;
    bool VsyncAtWindowed = true;
    TLumexSurfaceMemoryType SurfaceLocation = TLumexSurfaceMemoryType::smtDefault;
    TLumexBackBufferMemoryType BackBufferLocationAtWindowed = TLumexBackBufferMemoryType::bmtDefault;

    // The event is an empty std::function until set, and calling an empty one throws
    // std::bad_function_call, so it has to be tested before the call.
    TLumexInitEvent OnInit;
    platform::TNotifyEvent OnRestore, OnChangeDisplayMode, OnCleanUp, OnEnterMenuLoop, OnExitMenuLoop, OnDestroy;

    // ---- operations ----
    void InitializeFullScreenMode(int width, int height, int bitDepth, int refreshRate, const std::string& driverName);
    // A window shares the desktop's current mode, so unlike the full-screen call this one has no
    // bit depth or refresh rate to choose.
    void InitializeWindowedMode(int width, int height);
    void InitializeDisplay(bool fullScreen, int width, int height, int bitDepth, int refreshRate,
                           const std::string& driverName);
    void Present();
    void RestoreSurfaces();
    void ReleaseAll();
    bool IsDisplayModeAvailable(int width, int height, int bitDepth, int refreshRate);
    // TLumexGenSurface::SaveBMP divides this by 8 to choose its file format: 8 gives a palette
    // picture, 32 a 24-bit one, and anything under 8 is refused.
    virtual int GetDisplayBitDepth();
    void UpdatePalette();

    // This hook and the next take the sender alone and WindowProc takes a message, so they fit a
    // form's notify events and its window procedure.
    void FormCreateHook(platform::TObject* sender);
    void FormPaintHook(platform::TObject* sender);
    void WindowProc(platform::TMessage& message);

    // Static, so a surface whose Owner is null can still log.
    static void DebugLog(const std::string& message);
    static void DetailedLog(const std::string& message);
    // Callers hand in a DirectDraw result with the text that describes its failure, then go on
    // with the returned value, where 0 means success.
    static std::int32_t CheckResult(std::int32_t result, const std::string& message);

    // ---- keepers ----
    void AddSurfaceKeeper(TLumexSurface* surface);
    void RemoveSurfaceKeeper(TLumexSurface* surface);
    void AddTextureKeeper(TLumexTexture* texture);
    void RemoveTextureKeeper(TLumexTexture* texture);
    void RestoreKeptSurfaces();
    void ReleaseKeptSurfaces();
    void RebuildKeptSurfaces();
    // Hands out the live list, not a copy. Adding or removing a keeper can invalidate iterators
    // into it, so don't do either while walking it.
    const std::vector<std::unique_ptr<TLumexSurfaceKeeper>>& SurfaceKeepers() const { return surfaceKeepers_; }
    const std::vector<std::unique_ptr<TLumexTextureKeeper>>& TextureKeepers() const { return textureKeepers_; }

    // ---- run-time fields ----
    std::int32_t DisplayBitDepth = 0;
    std::uint8_t DisplayFullScreen = 0;
    std::int32_t DisplayWidth = 0, DisplayHeight = 0, DisplayRefreshRate = 0;
    platform::HWND WindowHandle = nullptr;

    bool NotInitialized = true, Destroying = false, KeepersActive = false, Released = false;
    bool ScreenSaverWasActive = false;

    // BackBuffer may be null, and DrawToBackBuffer then returns an error. SaveBMP also borrows its
    // colour masks to decode pixels.
    std::unique_ptr<TLumexGenSurface> Primary, BackBuffer;
    // This and the other interface pointers are plain COM pointers: no destructor releases them,
    // so each reference held needs an explicit Release, unlike the unique_ptr members around them.
    platform::IDirectDraw7* DirectDraw = nullptr;
    // BltFast does not work on a surface with a clipper attached, so TLumexGenSurface::DrawClipped
    // cuts its rectangles by itself.
    platform::IDirectDrawClipper* Clipper = nullptr;
    std::vector<std::string> DriverList;
    platform::IDirect3DRM3* Direct3DRM = nullptr;
    platform::IDirect3DRMDevice3* RMDevice = nullptr;
    platform::IDirect3D7* Direct3D = nullptr;
    platform::IDirect3DDevice7* Device = nullptr;
    std::unique_ptr<TLumexGenSurface> ZBuffer;
    // 0 T&L HAL, 1 HAL, 2 MMX, 3 RGB, 4 Ramp, 5 Reference.
    std::uint8_t DeviceKind = 0;
    bool HardwareCapable = false, HardwareAccelerated = false;

    // Surfaces look colours up here by the low byte of a pixel, and SaveBMP writes all 256 entries
    // as the colour table of an 8-bit picture.
    std::array<platform::PALETTEENTRY, 256> PaletteEntries{};
    platform::IDirectDrawPalette* Palette = nullptr;

protected:
    // The calls of the 3D stage that may fail without an error; a test replaces them to force failures.
    virtual platform::HRESULT GetDriverCaps(platform::DDCAPS* driver, platform::DDCAPS* emulation);
    virtual platform::HRESULT CreateDeviceOfKind(const platform::GUID& kind, platform::IDirect3DDevice7** device);
    virtual platform::HRESULT CreateDepthSurface(platform::DDSURFACEDESC2* desc, platform::IDirectDrawSurface7** surface);

private:
    platform::TForm* Form() const { return form_; }
    void CreateDefaultDriver();
    bool FindDriver(const std::string& name);
    bool SearchAccelerator();
    void InitializeFullScreenSurfaces(int width, int height, int bitDepth, int refreshRate);
    void InitializeWindowedSurfaces(int width, int height);
    void CreateClipper();
    void FillPalette(bool fullScreen);
    void Initialize3D(bool fullScreen, int width, int height);
    bool CreateDepthBuffer(const platform::GUID& kind, bool systemMemory);
    void EnterMenuLoop();
    void UnhookForm();

    platform::TForm* form_;
    TLumexDebugOption debugOption_ = lxoHaltOnError;
    bool disableScreenSaver_ = true;
    bool autoDisplayModeInitialize_ = true;

    platform::TNotifyEvent formOnPaint_, formOnCreate_;
    platform::TWndMethod previousWndProc_;
    bool subclassed_ = false;
    platform::IDirectDrawSurface7* depthSurface_ = nullptr;

    // The lists own the keeper objects, so erasing an element destroys its keeper.
    std::vector<std::unique_ptr<TLumexSurfaceKeeper>> surfaceKeepers_;
    std::vector<std::unique_ptr<TLumexTextureKeeper>> textureKeepers_;
};
