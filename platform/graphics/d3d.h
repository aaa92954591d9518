// Direct3D 7 stand-in: one device that draws into the GL back buffer with the fixed-function
// subset the game uses. Reduced to the calls the game makes.
#pragma once
#include "platform/graphics/d3dtypes.h"
#include "platform/graphics/ddraw.h"

#include <cstdint>

namespace platform {

// ---- results ----
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2042);
constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = MakeDDResult(2060);
constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = MakeDDResult(2063);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(2081);
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDResult(760);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(761);
constexpr HRESULT D3DERR_LIGHT_SET_FAILED = MakeDDResult(750);

// ---- render states (SetRenderState) and their values ----
enum D3DRENDERSTATETYPE : DWORD {
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_STIPPLEDALPHA = 33,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_FOGTABLEMODE = 35,
    D3DRENDERSTATE_FOGSTART = 36,
    D3DRENDERSTATE_FOGEND = 37,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_LIGHTING = 137,
    D3DRENDERSTATE_AMBIENT = 139,
};

constexpr DWORD D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3;
constexpr DWORD D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2;
constexpr DWORD D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
constexpr DWORD D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4, D3DCMP_GREATER = 5,
                D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8;
constexpr DWORD D3DFOG_NONE = 0, D3DFOG_LINEAR = 3;
constexpr DWORD D3DZB_FALSE = 0, D3DZB_TRUE = 1;

// ---- texture stage states (SetTextureStageState) ----
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
};
constexpr DWORD D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4;
constexpr DWORD D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2;

// ---- primitives, transforms, clears, lights ----
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
};

enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3,
};

constexpr DWORD D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2, D3DCLEAR_STENCIL = 4;

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

constexpr DWORD D3DVBCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD D3DVBCAPS_WRITEONLY = 0x00010000;

constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;

constexpr DWORD D3DENUMRET_CANCEL = 0;
constexpr DWORD D3DENUMRET_OK = 1;

// Position, normal, diffuse, specular, one texture pair: the mesh vertex (40 bytes).
constexpr DWORD D3DFVF_MESHVERTEX = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
static_assert(D3DFVF_MESHVERTEX == 0x1D2);

// ---- records ----
struct D3DCOLORVALUE {
    float r = 0, g = 0, b = 0, a = 0;
};

struct D3DRECT {
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct D3DVIEWPORT7 {
    DWORD dwX = 0, dwY = 0, dwWidth = 0, dwHeight = 0;
    float dvMinZ = 0, dvMaxZ = 1;
};

struct D3DLIGHT7 {
    D3DLIGHTTYPE dltType = D3DLIGHT_DIRECTIONAL;
    D3DCOLORVALUE dcvDiffuse, dcvSpecular, dcvAmbient;
    D3DVECTOR dvPosition{0, 0, 0}, dvDirection{0, 0, 1};
    float dvRange = 0, dvFalloff = 0, dvAttenuation0 = 0, dvAttenuation1 = 0, dvAttenuation2 = 0;
    float dvTheta = 0, dvPhi = 0;
};

struct D3DMATERIAL7 {
    D3DCOLORVALUE dcvDiffuse, dcvAmbient, dcvSpecular, dcvEmissive;
    float dvPower = 0;
};

struct D3DDEVICEDESC7 {
    DWORD dwDevCaps = 0;
    DWORD dwMinTextureWidth = 0, dwMinTextureHeight = 0, dwMaxTextureWidth = 0, dwMaxTextureHeight = 0;
    DWORD dwMaxActiveLights = 0;
    GUID deviceGUID;
};

struct D3DVERTEXBUFFERDESC {
    DWORD dwSize = sizeof(D3DVERTEXBUFFERDESC);
    DWORD dwCaps = 0;
    DWORD dwFVF = 0;
    DWORD dwNumVertices = 0;
};

class IDirect3DDevice7;
class IDirect3DVertexBuffer7;

using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// IID_IDirect3DTnLHalDevice, IID_IDirect3DHALDevice, IID_IDirect3DMMXDevice, IID_IDirect3DRGBDevice,
// IID_IDirect3DRampDevice and IID_IDirect3DRefDevice all name the one renderer; the first asked for answers.
extern const GUID IID_IDirect3D7;
extern const GUID IID_IDirect3DTnLHalDevice;
extern const GUID IID_IDirect3DHALDevice;
extern const GUID IID_IDirect3DMMXDevice;
extern const GUID IID_IDirect3DRGBDevice;
extern const GUID IID_IDirect3DRampDevice;
extern const GUID IID_IDirect3DRefDevice;

class IDirect3D7 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // target: a surface made with DDSCAPS_3DDEVICE (the back buffer); its attached Z buffer is used.
    virtual HRESULT CreateDevice(REFGUID deviceKind, IDirectDrawSurface7* target, IDirect3DDevice7** device) = 0;
    // One format: a 24-bit Z buffer without stencil.
    virtual HRESULT EnumZBufferFormats(REFGUID deviceKind, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT CreateVertexBuffer(D3DVERTEXBUFFERDESC* desc, IDirect3DVertexBuffer7** buffer, DWORD flags) = 0;

protected:
    virtual ~IDirect3D7() = default;
};

class IDirect3DDevice7 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    // A8R8G8B8 first, then R5G6B5, A1R5G5B5 and A4R4G4B4.
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    // A second BeginScene fails with D3DERR_SCENE_IN_SCENE; drawing works inside or outside a scene.
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Rectangles in target pixels, clipped to the viewport; null or count 0 clears the whole viewport.
    virtual HRESULT Clear(DWORD count, D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;
    virtual HRESULT SetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    // Only light 0, and only a directional light, is lit; the others are kept and ignored.
    virtual HRESULT SetLight(DWORD index, D3DLIGHT7* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT SetMaterial(D3DMATERIAL7* material) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    // Stage 0 only; null selects no texture (the stage then passes the diffuse colour and alpha on).
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    // Vertex formats: D3DFVF_XYZ or D3DFVF_XYZRHW, with any of NORMAL, DIFFUSE, SPECULAR and TEX1.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, void* vertices, DWORD count, DWORD flags) = 0;
    virtual HRESULT DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE type, IDirect3DVertexBuffer7* buffer, DWORD startVertex,
                                           DWORD vertexCount, std::uint16_t* indices, DWORD indexCount,
                                           DWORD flags) = 0;

protected:
    virtual ~IDirect3DDevice7() = default;
};

class IDirect3DVertexBuffer7 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Refused once the buffer is optimized.
    virtual HRESULT Lock(DWORD flags, void** data, DWORD* size) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT Optimize(IDirect3DDevice7* device, DWORD flags) = 0;
    virtual HRESULT GetVertexBufferDesc(D3DVERTEXBUFFERDESC* desc) = 0;

protected:
    virtual ~IDirect3DVertexBuffer7() = default;
};

} // namespace platform
