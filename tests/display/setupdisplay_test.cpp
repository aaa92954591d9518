/*
 * Runs the game's display set-up through a real component and checks the calls it sends, the
 * globals it fills and the state the device keeps. Values are compared as text: the helpers turn
 * floats, matrices and colours into bit patterns, and a recording device writes each state-setting
 * call as one line in the same form. RecordingLumex slips that recorder in when the component
 * creates its device, so the set-up in OnInit already talks to it. ExpectedCalls is the shared
 * reference: one test matches it line by line in order, another reads its state lines back from an
 * unwrapped device. The remaining tests vary the bit depth, the side of the play area and the
 * presence of a 3D device.
 */
#include "display/setupdisplay.h"

#include "display/lumex.h"
#include "meshkit.h"
#include "platform/graphics/d3d.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using namespace meshkit;

namespace {

// Gives the float's bits, not a rounded decimal, so a difference in the last place shows, and so
// does the sign of zero: 0.0 is 00000000, -0.0 is 80000000. Eight digits and the closing zero fit
// the 16 bytes.
std::string Hex(float f) {
    char b[16];
    std::snprintf(b, sizeof b, "%08x", std::bit_cast<std::uint32_t>(f));
    return b;
}

std::string MatrixText(const D3DMATRIX& m) {
    // Walks all sixteen elements from the first one, which relies on D3DMATRIX holding them as
    // consecutive floats, row by row.
    const float* f = &m._11;
    std::string s;
    for (int i = 0; i < 16; ++i) s += (i ? " " : "") + Hex(f[i]);
    return s;
}

std::string ColourText(const D3DCOLORVALUE& c) {
    return Hex(c.r) + " " + Hex(c.g) + " " + Hex(c.b) + " " + Hex(c.a);
}

// Passes every call on to the real device and writes down the state-setting ones.
class RecordingDevice : public IDirect3DDevice7 {
public:
    // Keeps a plain pointer and takes no reference of its own; the count stays entirely with the
    // real device.
    explicit RecordingDevice(IDirect3DDevice7* real) : real_(real) {}
    ~RecordingDevice() override = default;
    std::vector<std::string> log;

    ULONG AddRef() override { return real_->AddRef(); }
    // Only the real device's count drops here. The wrapper never deletes itself, so the list in
    // Recorders has to free it.
    ULONG Release() override { return real_->Release(); }
    HRESULT GetCaps(D3DDEVICEDESC7* d) override { return real_->GetCaps(d); }
    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK cb, void* c) override {
        return real_->EnumTextureFormats(cb, c);
    }
    HRESULT BeginScene() override { return real_->BeginScene(); }
    HRESULT EndScene() override { return real_->EndScene(); }
    HRESULT Clear(DWORD n, D3DRECT* r, DWORD f, D3DCOLOR c, float z, DWORD s) override {
        return real_->Clear(n, r, f, c, z, s);
    }
    HRESULT SetViewport(D3DVIEWPORT7* v) override {
        // Logged before the call is passed on, so a viewport the device refuses is recorded too.
        // The signed cast prints a left edge of -1 as "-1" instead of 4294967295.
        log.push_back("viewport " + std::to_string(static_cast<std::int32_t>(v->dwX)) + " " +
                      std::to_string(static_cast<std::int32_t>(v->dwY)) + " " + std::to_string(v->dwWidth) + " " +
                      std::to_string(v->dwHeight) + " " + Hex(v->dvMinZ) + " " + Hex(v->dvMaxZ));
        return real_->SetViewport(v);
    }
    HRESULT GetViewport(D3DVIEWPORT7* v) override { return real_->GetViewport(v); }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override {
        log.push_back("transform " + std::to_string(t) + " " + MatrixText(*m));
        return real_->SetTransform(t, m);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override { return real_->GetTransform(t, m); }
    HRESULT SetLight(DWORD i, D3DLIGHT7* l) override {
        log.push_back("light " + std::to_string(i) + " type " + std::to_string(l->dltType) + " diffuse " +
                      ColourText(l->dcvDiffuse) + " specular " + ColourText(l->dcvSpecular) + " ambient " +
                      ColourText(l->dcvAmbient) + " position " + Hex(l->dvPosition.x) + " " + Hex(l->dvPosition.y) +
                      " " + Hex(l->dvPosition.z) + " direction " + Hex(l->dvDirection.x) + " " +
                      Hex(l->dvDirection.y) + " " + Hex(l->dvDirection.z) + " range " + Hex(l->dvRange) + " rest " +
                      Hex(l->dvFalloff) + " " + Hex(l->dvAttenuation0) + " " + Hex(l->dvAttenuation1) + " " +
                      Hex(l->dvAttenuation2) + " " + Hex(l->dvTheta) + " " + Hex(l->dvPhi));
        return real_->SetLight(i, l);
    }
    HRESULT LightEnable(DWORD i, BOOL on) override {
        log.push_back("light enable " + std::to_string(i) + " " + std::to_string(on));
        return real_->LightEnable(i, on);
    }
    HRESULT SetMaterial(D3DMATERIAL7* m) override {
        // Only the fact of the call is kept, without its values. The expected list has no such
        // line, so a material set during the set-up breaks the match.
        log.push_back("material");
        return real_->SetMaterial(m);
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
        log.push_back("state " + std::to_string(s) + " " + std::to_string(v));
        return real_->SetRenderState(s, v);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override { return real_->GetRenderState(s, v); }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE s, DWORD v) override {
        log.push_back("stage " + std::to_string(stage) + " " + std::to_string(s) + " " + std::to_string(v));
        return real_->SetTextureStageState(stage, s, v);
    }
    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* t) override {
        log.push_back("texture");
        return real_->SetTexture(stage, t);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE t, DWORD fvf, void* v, DWORD n, DWORD f) override {
        return real_->DrawPrimitive(t, fvf, v, n, f);
    }
    HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE t, IDirect3DVertexBuffer7* b, DWORD s, DWORD n,
                                   std::uint16_t* i, DWORD c, DWORD f) override {
        return real_->DrawIndexedPrimitiveVB(t, b, s, n, i, c, f);
    }

private:
    IDirect3DDevice7* real_;
};

// Recorders outlive the component, which releases its device through them.
std::vector<std::unique_ptr<RecordingDevice>>& Recorders() {
    // The list holds pointers, so its growth moves no recorder and the address given to the
    // component stays valid. The newest device is at the back.
    static std::vector<std::unique_ptr<RecordingDevice>> recorders;
    return recorders;
}

class RecordingLumex : public TLumex {
public:
    using TLumex::TLumex;

protected:
    // Lets the base class create the device, then swaps the wrapper in before the caller sees it.
    // A failed attempt adds no recorder and leaves the result as it was, so the component's own
    // handling of failure still runs.
    HRESULT CreateDeviceOfKind(const GUID& kind, IDirect3DDevice7** device) override {
        const HRESULT r = TLumex::CreateDeviceOfKind(kind, device);
        if (r == D3D_OK && *device) {
            Recorders().push_back(std::make_unique<RecordingDevice>(*device));
            *device = Recorders().back().get();
        }
        return r;
    }
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

D3DMATRIX View() {
    D3DMATRIX m = Identity();
    // With row vectors this adds 10 to z: a point at the origin lies 10 units in front of the
    // camera.
    m._43 = 10.0f;
    return m;
}

// Near 0.1 and far 5000 in single precision, as the perspective switch of the drawing layer has them.
D3DMATRIX Projection() {
    // The volatile reads keep the quotient from being worked out at compile time, so it is
    // computed at run time from the stored floats; the comparison is bit for bit.
    volatile float nearPlane = 0.1f, farPlane = 5000.0f;
    const float q = farPlane / (farPlane - nearPlane);
    D3DMATRIX m{};
    m._11 = m._22 = 2.0f;
    m._33 = q;
    m._34 = 1.0f;
    // With _34 passing z on as w, depth runs from 0 to 1: z = 0.1 gives 0.1q - 0.1q = 0, and z =
    // 5000 gives q * 4999.9 = 5000, divided by w = 5000.
    m._43 = -q * nearPlane;
    return m;
}

// Must match the recorder's wording exactly, and also the "state %u %u" pattern that one test uses
// to parse these lines.
std::string State(D3DRENDERSTATETYPE s, DWORD v) { return "state " + std::to_string(s) + " " + std::to_string(v); }
std::string Stage(D3DTEXTURESTAGESTATETYPE s, DWORD v) { return "stage 0 " + std::to_string(s) + " " + std::to_string(v); }

// Red, green, blue and alpha as bits: three times 0.9, then 1.0.
const std::string kGrey = "3f666666 3f666666 3f666666 3f800000";
const std::string kZero = "00000000";

// The order counts, as the recorded tail is compared element by element. Each render state appears
// once, so its value here is also the one the device must hold at the end.
std::vector<std::string> ExpectedCalls() {
    return {
        "viewport 80 0 480 480 00000000 3f800000",
        "transform 1 " + MatrixText(Identity()),
        "transform 2 " + MatrixText(View()),
        "transform 3 " + MatrixText(Projection()),
        "light 0 type 3 diffuse " + kGrey + " specular " + kGrey + " ambient " + kGrey + " position " + kZero + " " +
            kZero + " " + kZero + " direction 3f000000 3f000000 3f800000 range 40a00000 rest " + kZero + " " +
            kZero + " " + kZero + " " + kZero + " " + kZero + " " + kZero,
        "light enable 0 1",
        State(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1),
        State(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE),
        State(D3DRENDERSTATE_ALPHABLENDENABLE, 1),
        State(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD),
        State(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID),
        State(D3DRENDERSTATE_COLORKEYENABLE, 0),
        State(D3DRENDERSTATE_ZENABLE, 0),
        State(D3DRENDERSTATE_SPECULARENABLE, 0),
        State(D3DRENDERSTATE_STIPPLEDALPHA, 0),
        State(D3DRENDERSTATE_DITHERENABLE, 0),
        Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE),
        Stage(D3DTSS_COLOROP, D3DTOP_SELECTARG1),
        Stage(D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
        Stage(D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
        Stage(D3DTSS_ALPHAOP, D3DTOP_MODULATE),
        State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA),
        State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA),
        State(D3DRENDERSTATE_FOGCOLOR, 0x744A00),
        State(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR),
        State(D3DRENDERSTATE_FOGSTART, 0x41700000), // 15.0
        State(D3DRENDERSTATE_FOGEND, 0x420C0000),   // 35.0
        State(D3DRENDERSTATE_FOGENABLE, 0),
        State(D3DRENDERSTATE_AMBIENT, 0xFF000077),
    };
}

class SetupDisplayTest : public ::testing::Test {
protected:
    // The executable folder is a global setting, so it is set before a test builds its display and
    // put back afterwards.
    void SetUp() override { platform::SetExeFolder(Scratch()); }
    void TearDown() override { platform::SetExeFolder(""); }
};

} // namespace

TEST_F(SetupDisplayTest, SendsExactlyTheViewportCameraLightAndStatesInOrder) {
    {
        // The inner block destroys the component before the recorders are cleared; the other way
        // round it would release its device through a deleted wrapper.
        Display<RecordingLumex> display;
        display.Create();
        ASSERT_FALSE(Recorders().empty());
        // Shows that the component really uses the newest recorder; otherwise the log below could
        // belong to another device.
        ASSERT_EQ(display.lumex->Device, Recorders().back().get());
        const std::vector<std::string>& log = Recorders().back()->log;
        const std::vector<std::string> expected = ExpectedCalls();
        // Whatever the component itself sends to a new device comes first; the set-up's calls close the list.
        ASSERT_GE(log.size(), expected.size());
        const std::vector<std::string> tail(log.end() - static_cast<std::ptrdiff_t>(expected.size()), log.end());
        EXPECT_EQ(tail, expected);
        // The calls before the tail may be anything but a viewport: rfind from position 0 matches
        // only at the start of the line.
        for (std::size_t i = 0; i < log.size() - expected.size(); ++i)
            EXPECT_EQ(log[i].rfind("viewport", 0), std::string::npos) << log[i];
    }
    Recorders().clear();
}

TEST_F(SetupDisplayTest, TheRealDeviceHoldsTheStatesAfterwards) {
    Display<> display;
    display.Create();
    IDirect3DDevice7* device = display.lumex->Device;
    ASSERT_NE(device, nullptr);

    // These rectangles and the two viewports below are globals filled by the set-up, not members
    // of the component.
    EXPECT_EQ(PresentSourceRect.left, 0);
    EXPECT_EQ(PresentSourceRect.top, 0);
    EXPECT_EQ(PresentSourceRect.right, 640);
    EXPECT_EQ(PresentSourceRect.bottom, 480);
    EXPECT_EQ(PresentDestRect.right, 640);
    EXPECT_EQ(PresentDestRect.bottom, 480);
    EXPECT_EQ(display.lumex->DisplayWidth, 640);
    EXPECT_EQ(display.lumex->DisplayHeight, 480);

    auto text = [](const D3DVIEWPORT7& v) {
        return std::to_string(static_cast<std::int32_t>(v.dwX)) + " " + std::to_string(v.dwY) + " " +
               std::to_string(v.dwWidth) + " " + std::to_string(v.dwHeight) + " " + Hex(v.dvMinZ) + " " +
               Hex(v.dvMaxZ);
    };
    EXPECT_EQ(text(ScreenViewport), "0 0 640 480 00000000 3f800000");
    EXPECT_EQ(text(PlayViewport), "80 0 480 480 00000000 3f800000");
    D3DVIEWPORT7 held;
    device->GetViewport(&held);
    // The play area, not the whole screen, is the viewport left active.
    EXPECT_EQ(text(held), text(PlayViewport));

    D3DMATRIX m;
    device->GetTransform(D3DTRANSFORMSTATE_WORLD, &m);
    EXPECT_EQ(MatrixText(m), MatrixText(Identity()));
    device->GetTransform(D3DTRANSFORMSTATE_VIEW, &m);
    EXPECT_EQ(MatrixText(m), MatrixText(View()));
    device->GetTransform(D3DTRANSFORMSTATE_PROJECTION, &m);
    EXPECT_EQ(MatrixText(m), MatrixText(Projection()));
    // Fixed bits check the Projection helper too, since the comparison above would pass if both
    // sides shared an error. 3f8000a8 is 1 + 168 / 2^23, about 1.00002.
    EXPECT_EQ(Hex(m._33), "3f8000a8"); // 5000 / 4999.9 in single
    EXPECT_EQ(Hex(m._43), "bdcccdda");

    for (const std::string& call : ExpectedCalls()) {
        unsigned state = 0, value = 0;
        // Lines of other kinds, "stage" ones included, fail to yield two numbers and are skipped.
        if (std::sscanf(call.c_str(), "state %u %u", &state, &value) != 2) continue;
        DWORD held = 0;
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &held);
        EXPECT_EQ(held, value) << call;
    }
}

TEST_F(SetupDisplayTest, AWindowIgnoresTheBitDepth) {
    // Whatever depth is asked for, the component must report the desktop's own.
    for (int depth : {16, 8, -1}) {
        SCOPED_TRACE(depth);
        Display<> display(false, depth);
        display.Create();
        EXPECT_EQ(display.lumex->DisplayFullScreen, 0);
        EXPECT_EQ(display.lumex->DisplayBitDepth, platform::ScreenBitsPerPixel());
        EXPECT_NE(display.lumex->Device, nullptr);
    }
}

TEST_F(SetupDisplayTest, PlayViewportCentresTheSideWithTruncatingDivision) {
    // The left edge is (640 - side) / 2, rounded towards zero: 479 gives 161 / 2 = 80, 641 gives
    // -1 / 2 = 0 and 643 gives -3 / 2 = -1. Rounding down would give -1 and -2 for the last two.
    struct Case {
        int side, x;
        bool held; // the device takes it
    } const cases[] = {{480, 80, true}, {640, 0, true}, {100, 270, true}, {479, 80, true},
                       {641, 0, false}, {643, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Display<> display(false, -1, c.side);
        display.Create();
        EXPECT_EQ(static_cast<std::int32_t>(PlayViewport.dwX), c.x);
        EXPECT_EQ(PlayViewport.dwY, 0u);
        EXPECT_EQ(PlayViewport.dwWidth, static_cast<DWORD>(c.side));
        EXPECT_EQ(PlayViewport.dwHeight, static_cast<DWORD>(c.side));
        D3DVIEWPORT7 held;
        display.lumex->Device->GetViewport(&held);
        // For sides wider than the 640 pixel target the global keeps the computed values while the
        // device holds something else, so the comparison must come out false.
        EXPECT_EQ(held.dwX == PlayViewport.dwX && held.dwWidth == PlayViewport.dwWidth, c.held);
    }
}

TEST(SetupDisplayDeathTest, NoDeviceEndsTheProgramWithAMessage) {
    // This style starts the test program anew for the child, so the folder and the display are set
    // up inside the statement. Use3D must be off before Create, which triggers OnInit and with it
    // the set-up that ends the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetExeFolder(Scratch());
            Display<> display;
            display.lumex->Use3D = false;
            display.Create();
        },
        ::testing::ExitedWithCode(1), "the display has no Direct3D device");
}
