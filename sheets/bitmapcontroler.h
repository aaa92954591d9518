// Sprite-sheet manager: the store of every picture the game draws (textures and plain surfaces by
// sprite index), its 2D and 3D drawing, the render-state caches, and the module's shared screen and
// play-field globals with the conversions from play-field pixels to world units.
#pragma once
#include "display/geometry.h"
#include "platform/graphics/d3dtypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TLumex;
class TLumexGenSurface;
class TLumexSurface;
class TLumexTexture;
class TSXMesh2;
enum class tgraphicsentry : int;

namespace platform {
class IDirect3DDevice7;
}

// Integer point of the form library.
struct TPoint {
    std::int32_t X, Y;
};

// ---- globals of the module ----

// Stored values; the main form's creation sets the sizes the game runs with
// (640, 480, 480, 360, 480, 180, 240). The drawing code always reads the current value.
inline std::int32_t ScreenWidth = 800;
inline std::int32_t ScreenHeight = 600;
inline std::int32_t WorldMapWidth = 600;
inline std::int32_t FieldWidth = 600;
inline std::int32_t FieldHeight = 480;
inline std::int32_t FieldCentreX = 300;
inline std::int32_t FieldCentreY = 240;

// Background models draw as wireframes when set.
inline std::uint8_t IsWireframe = 0;
// Screen position of the play field's top-left corner, added by the 2D draws.
inline TPoint DrawOffset{0, 0};
// Set only while LoadSpritePadCentred or LoadSpritePadLeft runs.
inline std::uint8_t PadCentred = 0;
inline std::uint8_t PadLeft = 0;
// Added by dying enemies to the vector they give their explosion.
inline TFloatPoint ExplosionOffset{0.0f, 0.0f};
// The scene camera matrix, rebuilt every frame.
inline D3DMATRIX CameraMatrix{};

class tgmemorystream;

class tbitmapcontroler;
// The live manager (not owned here).
inline tbitmapcontroler* BitmapControler = nullptr;

// The ten object lists belong to the sprite engine, which builds on this module; it sets these
// hooks so that the manager's construction makes the lists and its destruction frees them.
using tobjectlistshook = void (*)();
inline tobjectlistshook OnCreateObjectLists = nullptr;
inline tobjectlistshook OnFreeObjectLists = nullptr;

// ---- module routines ----

// The graphics library's entry point, or null while no library is bound.
template <class F>
F BoundEntry(tgraphicsentry entry);

// Both sides one of 16, 32, 64, 128, 256, 512, 1024.
bool IsTextureSize(std::int32_t width, std::int32_t height);

// Puts the floating-point unit back into its default state (round to nearest, 64-bit x87
// precision, every exception masked) before calls into the device.
void ResetFloatState();

// Play-field pixels to world units; each is computed in extended precision and rounded once.
float ScreenToWorldX(float x);
float ScreenToWorldY(float y);
float ScreenToWorldWidth(float w);
float ScreenToWorldSize(float s);
float ScreenToWorldHeight(float h);
float ScreenToWorldXSquare(float x);
float ScreenToWorldYSquare(float y);

// Four corners in triangle-strip order.
std::array<TVec3, 4> MakeSquare(float side);
std::array<TVec3, 4> MakeRectangle(float width, float height);
std::array<TVec3, 4> MakeFlatSquare(float side); // in the plane y = 0

// The four vertices of a box face (0..5) in strip order; false for another face.
bool BoxFaceVertices(std::span<D3DVERTEX, 4> vertices, std::int32_t face, float size, float depth);

class tbitmapcontroler {
public:
    static constexpr std::int32_t kFirstIndex = 4095;
    static constexpr std::int32_t kInitialSlots = 8192;
    static constexpr std::int32_t kModelSlots = 32;
    static constexpr std::int32_t kMaxLineStrip = 64;

    // Makes the ten object lists (through OnCreateObjectLists) and binds the graphics library.
    tbitmapcontroler(TLumex* display, std::int32_t mode, std::int32_t mapWidth, std::int32_t mapHeight,
                     std::int32_t dllTarget);
    // Frees the object lists (through OnFreeObjectLists), unbinds the graphics library, and frees the
    // pictures and models the manager holds.
    ~tbitmapcontroler();
    tbitmapcontroler(const tbitmapcontroler&) = delete;
    tbitmapcontroler& operator=(const tbitmapcontroler&) = delete;

    // ---- pictures ----
    std::int32_t AllocateIndex();
    std::int32_t LoadSprite(std::int32_t id, const std::string& resourceType, std::uint8_t keyMode);
    std::int32_t LoadSpritePadLeft(std::int32_t id, const std::string& resourceType, std::uint8_t keyMode);
    std::int32_t LoadSpritePadCentred(std::int32_t id, const std::string& resourceType, std::uint8_t keyMode);
    std::int32_t LoadSurfaceSprite(std::int32_t id, const std::string& resourceType, std::uint8_t keyMode);
    void LoadSpriteOnce(std::int32_t& index, std::int32_t id, const std::string& resourceType, std::uint8_t keyMode);
    void LoadSurfaceSpriteOnce(std::int32_t& index, std::int32_t id, const std::string& resourceType,
                               std::uint8_t keyMode);
    // index -1 takes a new index; -1 when the file does not exist (nothing is handed out then).
    std::int32_t LoadSpriteFile(std::int32_t index, const std::string& fileName, std::uint8_t keyMode);
    void FreeSprite(std::int32_t& index);
    std::int32_t GetWidth(std::int32_t index) const;
    std::int32_t GetHeight(std::int32_t index) const;
    // Model n ("MODEL") into the next slot of the ring; answers the slot.
    std::int32_t AddModel(std::int32_t n);
    // Alpha of every pixel := its largest colour channel. Nothing for a null surface.
    void AlphaFromBrightness(TLumexGenSurface* surface);

    // The slot's texture or surface; null for an empty slot or an index outside the storage.
    TLumexTexture* TextureOf(std::int32_t index) const;
    TLumexSurface* SurfaceOf(std::int32_t index) const;
    TSXMesh2* ModelOf(std::int32_t slot) const;
    // Indices the storage holds now; it grows as indices are handed out.
    std::int32_t SlotCount() const { return static_cast<std::int32_t>(Textures.size()); }

    // ---- render states ----
    void SetColorKeyEnable(bool on);
    void SetFogEnable(bool on);
    void SetZEnable(bool on);
    void SetCullMode(std::int32_t mode);
    void SetFillMode(std::int32_t mode);
    void SetBlendOpaque();
    void SetBlendAlpha();
    void SetBlendAdditive();
    void SetMaterialColor(float a, float r, float g, float b);
    void SelectTexture(std::int32_t index);
    void SetPerspective(std::int32_t value);

    // ---- 2D drawing (play-field pixels, DrawOffset added) ----
    void DrawSprite(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::int32_t alpha);
    void DrawSpriteNoKey(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, std::uint8_t alpha);
    void DrawSpriteAdditive(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height);
    void DrawSpriteMirrored(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                            std::int32_t height, std::int32_t alpha);
    void DrawSpriteMirroredAdditive(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height);
    void DrawSpriteRegion(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t sourceX,
                          std::int32_t sourceY, std::int32_t width, std::int32_t height, std::uint8_t alpha);
    void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, D3DCOLOR colour);
    void DrawRectOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, D3DCOLOR colour);
    void FillQuad(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t x3,
                  std::int32_t y3, std::int32_t x4, std::int32_t y4, D3DCOLOR colour);
    void FillQuadPoints(std::span<const TPoint, 4> points, D3DCOLOR colour);
    void FillQuadGradient(std::span<const TPoint, 4> points, std::span<const D3DCOLOR, 4> colours);
    void DrawQuadOutline(std::span<const TPoint, 4> points, D3DCOLOR colour);
    void FillTriangle(std::span<const TPoint, 3> points, D3DCOLOR colour);
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, D3DCOLOR colour);
    // At most 64 points, and no more than both arrays hold.
    void DrawLineStrip(std::span<const TPoint> points, std::span<const D3DCOLOR> colours, std::int32_t count);
    void DrawPoint(std::int32_t x, std::int32_t y, std::uint32_t rgb, std::int32_t alpha);

    // ---- 3D drawing ----
    // Counts beyond the array are cut to it.
    void DrawStrip3D(std::span<const D3DVERTEX> vertices, std::int32_t count, const D3DMATRIX& matrix);
    // One strip per group of four that the array holds whole.
    void DrawQuads3D(std::span<const D3DVERTEX> vertices, std::int32_t count, const D3DMATRIX& matrix);
    void DrawVertexQuad(std::span<const D3DVERTEX, 4> vertices, const D3DMATRIX& matrix);
    void DrawBoxFace(const D3DMATRIX& matrix, std::int32_t face, float size, float depth);
    void DrawCube(const D3DMATRIX& matrix, float size);
    void BuildBoxVertices(std::span<D3DVERTEX, 24> vertices, float size, float depth);
    void DrawQuad3D(std::span<const TVec3, 4> points, const D3DMATRIX& matrix);
    void DrawQuad3DWithDepth(std::span<const TVec3, 4> points, const D3DMATRIX& matrix);
    void DrawQuadOutline3D(std::span<const TVec3, 4> points, const D3DMATRIX& matrix);
    void DrawTriangleOutline3D(std::span<const TVec3, 3> points, const D3DMATRIX& matrix);
    void FillTriangle3D(std::span<const TVec3, 3> points, const D3DMATRIX& matrix, const TFloatColor& colour);
    void DrawSprite3D(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, float angleX,
                      float angleY, float angleZ, D3DCOLOR colour, std::int32_t index);
    void DrawSprite3DAdditive(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, float angleX,
                              float angleY, float angleZ, std::int32_t index);
    void DrawTexturedQuadAdditive(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                  std::int32_t x3, std::int32_t y3, std::int32_t x4, std::int32_t y4,
                                  std::int32_t index);

    // ---- fields ----
    std::uint8_t ColorKeyEnabled = 0;
    std::uint8_t FogEnabled = 0;
    std::uint8_t ZEnabled = 0;
    std::uint8_t BlendMode = 0; // 0 alpha, 1 additive, 2 opaque
    std::int32_t NextModel = 0;
    std::int32_t NextIndex = 0;
    std::int32_t DllTarget = 0;
    std::int32_t MapWidth = 0;
    std::int32_t MapHeight = 0;
    std::int32_t Perspective = 0;
    std::int32_t CullMode = 0;
    std::int32_t FillMode = 0;
    std::array<std::unique_ptr<TSXMesh2>, kModelSlots> Models;
    // Slots by sprite index; both grow together past their first 8192 entries.
    std::vector<std::unique_ptr<TLumexSurface>> Surfaces;
    std::vector<std::unique_ptr<TLumexTexture>> Textures;
    TLumex* Display = nullptr;
    std::int32_t Mode = 0;

private:
    // Grows the storage to hold index.
    void EnsureSlot(std::int32_t index);
    std::int32_t LoadSpriteWith(std::int32_t id, const std::string& resourceType, std::uint8_t keyMode,
                                bool surfaceResource);
    void LoadTextureResource(std::int32_t index, std::int32_t id, const std::string& resourceType, TPoint keyPoint);
    void LoadTextureFile(std::int32_t index, const std::string& fileName, TPoint keyPoint);
    void LoadSurfaceResource(std::int32_t index, std::int32_t id, const std::string& resourceType, TPoint keyPoint);
    void LoadSurfaceFile(std::int32_t index, const std::string& fileName, TPoint keyPoint);
    void PlaceImage(std::int32_t index, tgmemorystream& stream, std::int32_t width, std::int32_t height,
                    TPoint keyPoint);

    platform::IDirect3DDevice7* Device() const;
    void SendState(std::uint32_t state, std::uint32_t value);
    void SendWorld(const D3DMATRIX& matrix);
    void SendMaterial(const float diffuse[4], const float ambient[4], const float emissive[4]);
    void DrawTL(std::uint32_t primitive, D3DTLVERTEX* vertices, std::uint32_t count);
    void Draw3D(std::uint32_t primitive, const D3DVERTEX* vertices, std::uint32_t count);
    // Size codes -1, -2, -4 (only -1 when all is false).
    void ApplySizeCodes(std::int32_t index, std::int32_t& width, std::int32_t& height, bool all) const;
    // The plain-surface copy onto the back buffer; width or height -1 copy the whole picture.
    void CopySurface(TLumexSurface& surface, std::int32_t x, std::int32_t y, std::int32_t width,
                     std::int32_t height, bool keyed);
    void DrawSpriteFamily(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, std::uint32_t alpha, bool keyedCopy);
    float MapX(std::int32_t x) const;
    float MapY(std::int32_t y) const;
    void DrawScreenQuad3D(const D3DVERTEX* vertices, std::int32_t index);
};
