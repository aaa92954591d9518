// The Direct3D device search: kinds in their order, depth buffers, the Retained-Mode device.
// A recording component forces the failures the stand-in never gives.
#include "display/lumex.h"
#include "display/lumexgensurface.h"
#include "tests/display/lumexkit.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;
using namespace lumexkit;

namespace {

// Gives a device GUID its place in the search order, from 0 for the T&L HAL down to 5 for the
// reference rasterizer, or -1 for a GUID not listed. failDevice, the recorded "device N" entries
// and the expected DeviceKind use the same numbers, so the array's order must match them.
int KindOf(const GUID& g) {
    const GUID* kinds[] = {&IID_IDirect3DTnLHalDevice, &IID_IDirect3DHALDevice, &IID_IDirect3DMMXDevice,
                           &IID_IDirect3DRGBDevice,    &IID_IDirect3DRampDevice, &IID_IDirect3DRefDevice};
    for (int i = 0; i < 6; ++i)
        if (*kinds[i] == g) return i;
    return -1;
}

// Device and depth requests go into one list, so tests can compare how they interleave. Set the
// switches before Create if they are to affect the first search, which the form's creation already
// runs.
class RecordingLumex : public TLumex {
public:
    using TLumex::TLumex;
    // Runs before the TLumex destructor and drops just the references added in CreateDepthSurface.
    // A test that releases them itself must empty the vector first.
    ~RecordingLumex() override {
        for (IDirectDrawSurface7* s : depthSurfaces) s->Release();
    }

    bool noHardware = false;
    std::set<int> failDevice;
    bool failHardwareDepth = false;
    std::vector<std::string> calls;
    std::vector<IDirectDrawSurface7*> depthSurfaces; // each with one reference of ours

protected:
    HRESULT GetDriverCaps(DDCAPS* driver, DDCAPS* emulation) override {
        const HRESULT r = TLumex::GetDriverCaps(driver, emulation);
        // Cleared after the base call, which fills the caps. Without this bit the search goes
        // straight to the emulation kinds.
        if (noHardware) driver->dwCaps &= ~DDCAPS_3D;
        return r;
    }
    HRESULT CreateDeviceOfKind(const GUID& kind, IDirect3DDevice7** device) override {
        const int k = KindOf(kind);
        // Recorded before the failure check, so a refused kind still appears in the order.
        calls.push_back("device " + std::to_string(k));
        if (failDevice.count(k)) return E_FAIL;
        return TLumex::CreateDeviceOfKind(kind, device);
    }
    HRESULT CreateDepthSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** surface) override {
        // In these tests kinds 0 and 1 ask for "depth default" and kinds 2 to 5 for "depth
        // system", which ties a depth entry to its kind.
        const bool system = (desc->ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY) != 0;
        calls.push_back(system ? "depth system" : "depth default");
        if (failHardwareDepth && !system) return E_FAIL;
        const HRESULT r = TLumex::CreateDepthSurface(desc, surface);
        // The extra reference keeps the surface alive after the component drops it, so a test can
        // read the remaining count from Release.
        if (r == DD_OK && *surface) {
            (*surface)->AddRef();
            depthSurfaces.push_back(*surface);
        }
        return r;
    }
};

} // namespace

// When a depth buffer is asked for, each kind makes its own before its device. With failDevice {0}
// the list reads depth default, device 0, depth default, device 1, and DeviceKind ends at 1.
TEST_F(LumexFixture, DeviceKindsAreTriedInOrder) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        bool noHardware;
        TLumexD3DOptions options;
        std::set<int> failDevice;
        bool failHardwareDepth;
        V calls;
        int kind;
        // In these rows accelerated holds for kinds 0 and 1, rmDevice for every kind but 0, and
        // zbuffer fails only where no option is set.
        bool accelerated, zbuffer, rmDevice;
        V lines; // detailed lines the search writes, in order, among others
    } cases[] = {
        {"all succeed", false, MakeZBuffer, {}, false, V{"depth default", "device 0"}, 0, true, true, false,
         V{"T&L HALデバイスを使用します", "列挙されたZバッファのフォーマット...ZDepth=", "Zバッファを作成しました",
           "ハードウェアアクセラレーション可"}},
        {"no 3D in the driver", true, MakeZBuffer, {}, false, V{"depth system", "device 2"}, 2, false, true, true,
         V{"MMXエミュレーションデバイスを使用します", "ハードウェアアクセラレーション不可"}},
        {"no hardware kinds", false, MakeZBuffer | DontUseTnLHAL | DontUseHAL, {}, false, V{"depth system", "device 2"}, 2,
         false, true, true, V{"MMXエミュレーションデバイスを使用します"}},
        {"no T&L HAL", false, MakeZBuffer | DontUseTnLHAL, {}, false, V{"depth default", "device 1"}, 1, true, true, true,
         V{"HALデバイスを使用します", "ハードウェアアクセラレーション可"}},
        {"emulation only RGB and below", true, MakeZBuffer | DontUseMMX, {}, false, V{"depth system", "device 3"}, 3, false,
         true, true, V{"RGBエミュレーションデバイスを使用します"}},
        {"T&L HAL device fails", false, MakeZBuffer, {0}, false, V{"depth default", "device 0", "depth default", "device 1"}, 1,
         true, true, true, V{"T&L HALデバイスを使用します", "T&L HALデバイスが作れません0000000080004005", "HALデバイスを使用します"}},
        {"hardware depth buffers fail", false, MakeZBuffer, {}, true,
         V{"depth default", "depth default", "depth system", "device 2"}, 2, false, true, true,
         V{"Zバッファの作成に失敗しました", "T&L HALデバイス用Zバッファが作れません", "HALデバイス用Zバッファが作れません",
           "MMXエミュレーションデバイスを使用します"}},
        {"no depth buffer asked", false, 0, {}, false, V{"device 0"}, 0, true, false, false, V{"T&L HALデバイスを使用します"}},
        {"down to the reference rasterizer", false, MakeZBuffer, {0, 1, 2, 3, 4}, false,
         V{"depth default", "device 0", "depth default", "device 1", "depth system", "device 2", "depth system",
           "device 3", "depth system", "device 4", "depth system", "device 5"},
         5, false, true, true, V{"Rampエミュレーションデバイスを使用します", "リファレンスラスタライザを使用します"}},
    };
    for (const Case& c : cases) {
        // Opened before Make, which copies the log's current switches into the component's debug
        // option.
        LogScope log;
        form = std::make_unique<TForm>();
        auto* l = Make<RecordingLumex>();
        l->noHardware = c.noHardware;
        l->D3DOptions = c.options;
        l->failDevice = c.failDevice;
        l->failHardwareDepth = c.failHardwareDepth;
        Create();
        // Create has already searched once with these settings; clearing here and restarting the
        // log leave just the next search to be judged.
        l->calls.clear();
        log.Restart();
        l->InitializeWindowedMode(640, 480);
        EXPECT_EQ(l->calls, c.calls) << c.name;
        ASSERT_NE(l->Device, nullptr) << c.name;
        EXPECT_EQ(l->DeviceKind, c.kind) << c.name;
        EXPECT_EQ(l->HardwareAccelerated, c.accelerated) << c.name;
        EXPECT_EQ(l->ZBuffer != nullptr, c.zbuffer) << c.name;
        EXPECT_EQ(l->RMDevice != nullptr, c.rmDevice) << c.name;
        const V lines = log.Lines();
        // The position only moves forward, so the wanted texts must appear in this order, though
        // other lines may lie between them.
        std::size_t at = 0;
        for (const std::string& want : c.lines) {
            while (at < lines.size() && lines[at].find(want) == std::string::npos) ++at;
            EXPECT_LT(at, lines.size()) << c.name << ": " << want;
        }
        lumex.reset();
    }
}

TEST_F(LumexFixture, ADepthBufferLeftByAFailedKindIsDetachedAndReleased) {
    auto* l = Make<RecordingLumex>();
    l->failDevice = {0};
    Create();
    ASSERT_EQ(l->depthSurfaces.size(), 2u);
    IDirectDrawSurface7* first = l->depthSurfaces[0];
    IDirectDrawSurface7* second = l->depthSurfaces[1];
    // Takes over both references, which the recorder's destructor would otherwise release a second
    // time.
    l->depthSurfaces.clear();
    // Release returns the references left: 0 means ours was the last, 1 means the component still
    // holds the surface.
    EXPECT_EQ(first->Release(), 0u) << "the component let go of the T&L HAL's depth surface";
    EXPECT_EQ(second->Release(), 1u) << "the HAL's depth surface is the component's";
    ASSERT_NE(l->ZBuffer, nullptr);
    EXPECT_EQ(l->ZBuffer->Surface, second);
    EXPECT_EQ(l->DeviceKind, 1);
}

TEST_F(LumexFixture, EveryKindFailingLeavesNoDevice) {
    LogScope log;
    auto* l = Make<RecordingLumex>();
    Create();
    ASSERT_NE(l->Device, nullptr);
    l->failDevice = {0, 1, 2, 3, 4, 5};
    // A planted value: the successful searches here end at 0, so finding 4 afterwards shows that
    // the failed search did not write the field.
    l->DeviceKind = 4;
    log.Restart();
    l->InitializeWindowedMode(640, 480);
    EXPECT_EQ(l->Device, nullptr);
    EXPECT_EQ(l->DeviceKind, 4) << "the kind of the last device made stays";
    EXPECT_EQ(l->RMDevice, nullptr) << "no Retained-Mode device without a device";
    EXPECT_FALSE(l->HardwareAccelerated);
    EXPECT_NE(l->BackBuffer, nullptr) << "the display exists without a device";
    EXPECT_TRUE(log.Has("T&L HALデバイスが作れません0000000080004005"));
    EXPECT_TRUE(log.Has("HALデバイスが作れません0000000080004005"));
    EXPECT_TRUE(log.Has("ハードウェアアクセラレーション不可"));
    EXPECT_FALSE(log.Has("(Error Code(")) << "a device that cannot be made is not an error";
    // The next initialization finds a device again.
    l->failDevice.clear();
    l->InitializeWindowedMode(640, 480);
    EXPECT_NE(l->Device, nullptr);
    EXPECT_EQ(l->DeviceKind, 0);
}

TEST_F(LumexFixture, RetainedModeDeviceOnlyInAWindowBesideAnEmulationDevice) {
    auto* l = Make<RecordingLumex>();
    // Holds the kind at 2 in both modes, so the move from window to full screen is what decides
    // whether RMDevice exists.
    l->noHardware = true;
    Create();
    EXPECT_EQ(l->DeviceKind, 2);
    EXPECT_NE(l->RMDevice, nullptr);
    IDirect3DRM3* rm = l->Direct3DRM;
    ASSERT_NE(rm, nullptr);
    l->InitializeFullScreenMode(640, 480, 32, 0, "");
    EXPECT_EQ(l->DeviceKind, 2);
    EXPECT_EQ(l->RMDevice, nullptr);
    EXPECT_EQ(l->Direct3DRM, rm) << "made once, kept across initializations";
}

TEST_F(LumexFixture, StencilBufferWithoutAStencilFormat) {
    // The device lists a Z-only format: a stencil depth buffer has no format, its creation fails for
    // every kind and no device is made.
    LogScope log;
    auto* l = Make<RecordingLumex>();
    l->D3DOptions = MakeStencilBuffer;
    Create();
    EXPECT_FALSE(log.Has("列挙されたステンシルバッファのフォーマット"));
    // One failure per kind, coming from the base class because no switch of the recorder is set. A
    // kind is given up as soon as its depth buffer fails, so the calls below hold no "device"
    // entry.
    EXPECT_EQ(log.Count("ステンシルバッファの作成に失敗しました"), 6);
    EXPECT_EQ(l->calls, std::vector<std::string>({"depth default", "depth default", "depth system", "depth system",
                                                  "depth system", "depth system"}));
    EXPECT_EQ(l->Device, nullptr);
    EXPECT_EQ(l->ZBuffer, nullptr);
}
