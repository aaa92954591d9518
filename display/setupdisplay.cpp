/*
 * Brings the display up in the chosen mode and then loads its Direct3D device with the starting
 * viewport, matrices, light and render states. The order matters: the device pointer is read only
 * after the mode has been initialized, and everything below works on that device. The two
 * viewports and the Present rectangles are globals, which other drawing code can use once
 * SetupDisplay has run.
 */
#include "display/setupdisplay.h"

#include "display/lumex.h"
#include "platform/win32/dialogs.h"
#include "support/numeric.h"
#include "support/windowsex.h"

using namespace platform;

D3DVIEWPORT7 ScreenViewport;
D3DVIEWPORT7 PlayViewport;

namespace {

D3DVIEWPORT7 Viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    D3DVIEWPORT7 v;
    v.dwX = static_cast<DWORD>(x);
    v.dwY = static_cast<DWORD>(y);
    v.dwWidth = static_cast<DWORD>(width);
    v.dwHeight = static_cast<DWORD>(height);
    v.dvMinZ = 0.0f;
    v.dvMaxZ = 1.0f;
    return v;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

} // namespace

void SetupDisplay(TLumex* display, bool fullScreen, std::int32_t bitDepth, std::int32_t /*fieldWidth*/,
                  std::int32_t /*fieldHeight*/, std::int32_t screenWidth, std::int32_t screenHeight,
                  std::int32_t viewportSide) {
    PresentSourceRect = RECT{0, 0, screenWidth, screenHeight};
    PresentDestRect = RECT{0, 0, screenWidth, screenHeight};
    if (fullScreen)
        display->InitializeFullScreenMode(screenWidth, screenHeight, bitDepth, 0, "");
    else
        display->InitializeWindowedMode(screenWidth, screenHeight);

    IDirect3DDevice7* device = display->Device;
    // The lines below use the device unchecked, so they rely on Halt not returning.
    if (!device) Halt(1, "the display has no Direct3D device");

    ScreenViewport = Viewport(0, 0, screenWidth, screenHeight);
    // A 640 by 480 screen with a side of 480 puts the view at x = 80, y = 0. The side must not
    // exceed either screen side; a negative x would wrap to a huge DWORD.
    PlayViewport = Viewport((screenWidth - viewportSide) / 2, 0, viewportSide, viewportSide);
    device->SetViewport(&PlayViewport);

    D3DMATRIX world = Identity();
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    D3DMATRIX view = Identity();
    view._43 = 10.0f; // the camera 10 units before the origin, looking along +z
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    // Near 0.1, far 5000, scale 2 both ways.
    const float q = static_cast<float>(5000.0L / (5000.0L - 0.1L));
    D3DMATRIX projection{};
    // At the origin, 10 units from the camera, x = 5 gives 2 * 5 / 10 = 1, the edge of the view,
    // so 5 units show to each side.
    projection._11 = 2.0f;
    projection._22 = 2.0f;
    projection._33 = q;
    // Copies the view depth into w, which gives the perspective division. With _33 and _43, depth
    // 0.1 maps to 0 and depth 5000 to 1.
    projection._34 = 1.0f;
    projection._43 = static_cast<float>(-static_cast<ext>(q) * 0.1L);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);

    D3DLIGHT7 light;
    light.dltType = D3DLIGHT_DIRECTIONAL;
    light.dcvDiffuse = {0.9f, 0.9f, 0.9f, 1.0f};
    light.dcvSpecular = {0.9f, 0.9f, 0.9f, 1.0f};
    light.dcvAmbient = {0.9f, 0.9f, 0.9f, 1.0f};
    // A directional light has no place or reach: Direct3D ignores its position, range and
    // attenuation.
    light.dvPosition = {0.0f, 0.0f, 0.0f};
    light.dvDirection = {0.5f, 0.5f, 1.0f}; // as given, not normalized
    light.dvRange = 5.0f;
    light.dvFalloff = 0.0f;
    light.dvAttenuation0 = light.dvAttenuation1 = light.dvAttenuation2 = 0.0f;
    light.dvTheta = light.dvPhi = 0.0f;
    device->SetLight(0, &light);
    device->LightEnable(0, 1);

    device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    // Without a depth buffer, later draws cover earlier ones, so the order of drawing decides what
    // is in front.
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_STIPPLEDALPHA, 0);
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, 0);

    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Colour comes from the texture alone, while alpha is texture times diffuse: vertex colours do
    // not tint a draw, but vertex alpha fades it.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);

    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x744A00);
    device->SetRenderState(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    // Render states are DWORDs, so the fog distances go in as the bit patterns of their floats,
    // not as converted integers. Fog itself stays off until a draw enables it.
    device->SetRenderState(D3DRENDERSTATE_FOGSTART, SingleBits(15.0f));
    device->SetRenderState(D3DRENDERSTATE_FOGEND, SingleBits(35.0f));
    device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_AMBIENT, 0xFF000077);
}
