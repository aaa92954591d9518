// The display as the game sets it up with a sprite-sheet manager (and so the ten object lists),
// the shared vertex arrays as the start-up builds them, and helpers to read the recorded draws.
#pragma once
#include "display/sxmesh2.h"
#include "shell/mainformstate.h"
#include "sprites/sharedscenery.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "tests/sheets/sheetkit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace backgroundkit {

inline std::string RS(platform::D3DRENDERSTATETYPE state, platform::DWORD value) {
    return "RS " + std::to_string(state) + "=" + std::to_string(value);
}

inline void BuildSharedVertices() {
    QuadVertices = {MakeVertex(-0.025f, 0.025f, 0, 0, 0, -1, 0, 0), MakeVertex(0.025f, 0.025f, 0, 0, 0, -1, 1, 0),
                    MakeVertex(-0.025f, -0.025f, 0, 0, 0, -1, 0, 1), MakeVertex(0.025f, -0.025f, 0, 0, 0, -1, 1, 1)};
    const float h = 8;
    Cube8Vertices = {
        MakeVertex(-h, h, -h, 0, 0, -1, 0, 0), MakeVertex(h, h, -h, 0, 0, -1, 1, 0),
        MakeVertex(-h, -h, -h, 0, 0, -1, 0, 1), MakeVertex(h, -h, -h, 0, 0, -1, 1, 1),
        MakeVertex(-h, h, h, 0, 0, 1, 0, 0), MakeVertex(h, h, h, 0, 0, 1, 1, 0),
        MakeVertex(-h, -h, h, 0, 0, 1, 0, 1), MakeVertex(h, -h, h, 0, 0, 1, 1, 1),
        MakeVertex(-h, h, h, -1, 0, 0, 0, 0), MakeVertex(-h, h, -h, -1, 0, 0, 1, 0),
        MakeVertex(-h, -h, h, -1, 0, 0, 0, 1), MakeVertex(-h, -h, -h, -1, 0, 0, 1, 1),
        MakeVertex(h, h, h, 1, 0, 0, 0, 0), MakeVertex(h, h, -h, 1, 0, 0, 1, 0),
        MakeVertex(h, -h, h, 1, 0, 0, 0, 1), MakeVertex(h, -h, -h, 1, 0, 0, 1, 1)};
    for (int i = 0; i < 12; ++i) Cube8SideVertices[static_cast<std::size_t>(i)] = Cube8Vertices[static_cast<std::size_t>(i + 4)];
}

inline D3DMATRIX Identity() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A camera with a turn and an offset, so that a draw with and one without it differ.
inline D3DMATRIX SomeCamera() { return EulerMatrix(0.3f, -0.2f, 0.1f, 1.5f, -2.0f, 20.0f); }

inline bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One triangle in the mesh format.
inline const std::vector<std::uint8_t>& TriangleModel() {
    static const std::vector<std::uint8_t> bytes = [] {
        const TSXVertex v[3] = {{0, 1, 0, 0, 0, -1, 0xFFFF0000, 0xFF000000, 0.5f, 0},
                                {1, -1, 0, 0, 0, -1, 0xFF00FF00, 0xFF000000, 1, 1},
                                {-1, -1, 0, 0, 0, -1, 0xFF0000FF, 0xFF000000, 0, 1}};
        std::vector<std::uint8_t> b(256 + sizeof v + 6, 0);
        std::memcpy(b.data(), "Simplified_X00  ", 16);
        b[16] = 3;
        b[18] = 3;
        std::memcpy(b.data() + 256, v, sizeof v);
        const std::uint8_t indices[6] = {0, 0, 1, 0, 2, 0};
        std::memcpy(b.data() + 256 + sizeof v, indices, sizeof indices);
        return b;
    }();
    return bytes;
}

class BackgroundFixture : public sheetkit::SheetsFixture {
protected:
    void SetUp() override {
        SheetsFixture::SetUp();
        BuildSharedVertices();
        CameraMatrix = Identity();
        IsWireframe = 0;
    }
    void TearDown() override {
        IsWireframe = 0;
        CameraMatrix = D3DMATRIX{};
        Sprite250 = Sprite311 = Model102 = -1;
        ScrollVectorControler = nullptr;
        SheetsFixture::TearDown();
    }

    // Makes every cached render state unknown, so the next draw sends each state it sets.
    void ForgetStates() {
        manager->ColorKeyEnabled = manager->FogEnabled = manager->ZEnabled = 2;
        manager->BlendMode = 3;
        manager->Perspective = -1;
        manager->CullMode = manager->FillMode = -1;
        recorder->Clear();
    }

    // A picture of the given size registered as SPRITE #id and loaded.
    std::int32_t Picture(std::int32_t id, int width, int height) {
        sheetkit::RegisterPicture(id, width, height, [](int x, int y) -> std::uint32_t {
            return ((x / 8 + y / 8) % 2) ? 0x3060C0u : 0xC0C0C0u;
        });
        return manager->LoadSprite(id, "SPRITE", 0);
    }
};

} // namespace backgroundkit
