// Meshes in the simplified mesh format: "Simplified_X00  ", vertex and index counts,
// 40-byte vertices from offset 256, then 16-bit triangle indices.
#include "generator.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace resgen {
namespace {
// Builds four meshes in code and turns each into file bytes for MakeModel. A maker adds shapes to
// its own Mesh; Quad, Box and Band all end in Tri, which orients the face, works out one flat
// normal and appends three vertices and three indices. Bytes then writes header, vertices and
// indices in one pass, so it must come after the last shape. Each maker starts with an empty Mesh,
// so the models share no state.
struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero-length vector comes back unchanged, which avoids dividing by zero; a triangle without
// area therefore gets a zero normal in Tri.
V3 Unit(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1 / l) : a;
}

constexpr float kPi = 3.14159265358979f;

struct Vertex {
    V3 p, n;
    std::uint32_t diffuse, specular;
    float u, v;
};

class Mesh {
public:
    // A flat triangle facing `outward`; the winding is clockwise seen from that side
    // (Direct3D's front face), so cross(b - a, c - a) points outward.
    void Tri(V3 a, V3 b, V3 c, V3 outward, std::uint32_t colour) {
        V3 n = Cross(b - a, c - a);
        // Corners may arrive in either turn. With a = (0,0,0), b = (1,0,0), c = (0,1,0) and
        // outward (0,0,-1), the cross product is (0,0,1) and the dot product -1, so b and c change
        // places and the normal becomes (0,0,-1).
        if (Dot(n, outward) < 0) {
            std::swap(b, c);
            n = n * -1;
        }
        n = Unit(n);
        // Triangles share no vertices because each vertex carries its face's normal. The index
        // cast below could wrap on a huge mesh, but Bytes throws before such indices are written.
        const std::size_t base = vertices_.size();
        vertices_.push_back({a, n, colour, 0, 0, 0});
        vertices_.push_back({b, n, colour, 0, 1, 0});
        vertices_.push_back({c, n, colour, 0, 0, 1});
        for (int i = 0; i < 3; ++i) indices_.push_back(static_cast<std::uint16_t>(base + i));
    }
    // Splits along the diagonal a-c, so the corners must follow the outline, in either direction.
    void Quad(V3 a, V3 b, V3 c, V3 d, V3 outward, std::uint32_t colour) {
        Tri(a, b, c, outward, colour);
        Tri(a, c, d, outward, colour);
    }
    // Both sides, each lit from its own side.
    void TwoSidedQuad(V3 a, V3 b, V3 c, V3 d, V3 normal, std::uint32_t colour) {
        Quad(a, b, c, d, normal, colour);
        Quad(a, b, c, d, normal * -1, colour);
    }
    // An axis-aligned box between lo and hi, faces outward.
    void Box(V3 lo, V3 hi, std::uint32_t colour) {
        // Corners 0 to 3 go round the lo.z face and 4 to 7 repeat them at hi.z. Each lo coordinate
        // must be the smaller one: the outward directions are fixed, so swapped bounds would turn
        // faces inwards.
        const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                         {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        Quad(c[0], c[1], c[2], c[3], {0, 0, -1}, colour);
        Quad(c[4], c[5], c[6], c[7], {0, 0, 1}, colour);
        Quad(c[0], c[1], c[5], c[4], {0, -1, 0}, colour);
        Quad(c[3], c[2], c[6], c[7], {0, 1, 0}, colour);
        Quad(c[0], c[3], c[7], c[4], {-1, 0, 0}, colour);
        Quad(c[1], c[2], c[6], c[5], {1, 0, 0}, colour);
    }
    std::vector<std::uint8_t> Bytes() const {
        // Both counts are stored in 16 bits. At three vertices and three indices per triangle, the
        // limit is 21845 triangles.
        if (vertices_.size() > 65535 || indices_.size() > 65535) throw std::runtime_error("mesh too large");
        // Zero filling leaves header bytes 20 to 255 at zero. A single Box has 36 vertices and 36
        // indices: 256 + 1440 + 72 = 1768 bytes.
        std::vector<std::uint8_t> out(256 + vertices_.size() * 40 + indices_.size() * 2, 0);
        std::memcpy(out.data(), "Simplified_X00  ", 16);
        const auto vc = static_cast<std::uint16_t>(vertices_.size());
        const auto ic = static_cast<std::uint16_t>(indices_.size());
        out[16] = vc & 0xFF;
        out[17] = vc >> 8;
        out[18] = ic & 0xFF;
        out[19] = ic >> 8;
        std::size_t at = 256;
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        auto putf = [&](float f) {
            std::uint32_t v;
            std::memcpy(&v, &f, 4);
            put32(v);
        };
        for (const Vertex& v : vertices_) {
            // Six floats, two colours and two floats make the 40 bytes counted in the buffer size;
            // another field needs a larger size there, or the writes run past the end.
            putf(v.p.x), putf(v.p.y), putf(v.p.z);
            putf(v.n.x), putf(v.n.y), putf(v.n.z);
            put32(v.diffuse), put32(v.specular);
            putf(v.u), putf(v.v);
        }
        for (std::uint16_t i : indices_) {
            out[at++] = i & 0xFF;
            out[at++] = i >> 8;
        }
        return out;
    }

private:
    std::vector<Vertex> vertices_;
    std::vector<std::uint16_t> indices_;
};

// A flat band of rectangular section around the axis `axis` (0 x, 1 y, 2 z).
void Band(Mesh& m, int axis, float radius, float width, float thickness, int segments, std::uint32_t colour) {
    auto at = [&](float a, float r, float h) -> V3 {
        const float c = std::cos(a) * r, s = std::sin(a) * r;
        if (axis == 0) return {h, c, s};
        if (axis == 1) return {c, h, s};
        return {c, s, h};
    };
    V3 up{};
    (axis == 0 ? up.x : axis == 1 ? up.y : up.z) = 1;
    for (int i = 0; i < segments; ++i) {
        // Each segment gets outer, inner, upper and lower quads but no end caps, since neighbours
        // meet at equal angles. The middle angle gives the direction the flat outer quad faces.
        const float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments, am = (a0 + a1) / 2;
        const float ri = radius - thickness / 2, ro = radius + thickness / 2, h = width / 2;
        const V3 out = at(am, 1, 0);
        m.Quad(at(a0, ro, -h), at(a1, ro, -h), at(a1, ro, h), at(a0, ro, h), out, colour);
        m.Quad(at(a0, ri, -h), at(a1, ri, -h), at(a1, ri, h), at(a0, ri, h), out * -1, colour);
        m.Quad(at(a0, ri, h), at(a1, ri, h), at(a1, ro, h), at(a0, ro, h), up, colour);
        m.Quad(at(a0, ri, -h), at(a1, ri, -h), at(a1, ro, -h), at(a0, ro, -h), up * -1, colour);
    }
}

std::vector<std::uint8_t> Boss() {
    Mesh m;
    const std::uint32_t core = 0xFF404858, spike = 0xFF586070, ring = 0xFF303840;
    // Stellated octahedron: a spike on every face.
    const V3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // The loops pick one sign per axis, giving the eight octants, each with three spike sides
    // around its tip.
    for (int sx = 0; sx < 2; ++sx)
        for (int sy = 2; sy < 4; ++sy)
            for (int sz = 4; sz < 6; ++sz) {
                const V3 a = axes[sx] * 0.9f, b = axes[sy] * 0.9f, c = axes[sz] * 0.9f;
                const V3 centre = (a + b + c) * (1.0f / 3);
                const V3 tip = Unit(centre) * 1.45f;
                // Star-shaped solid: each face's centroid points outward.
                m.Tri(a, b, tip, (a + b + tip) * (1.0f / 3), spike);
                m.Tri(b, c, tip, (b + c + tip) * (1.0f / 3), spike);
                m.Tri(c, a, tip, (c + a + tip) * (1.0f / 3), spike);
            }
    // A small cube at each axis point.
    for (const V3& a : axes) {
        const V3 c = a * 1.0f;
        m.Box(c - V3{0.18f, 0.18f, 0.18f}, c + V3{0.18f, 0.18f, 0.18f}, core);
    }
    Band(m, 1, 1.35f, 0.16f, 0.1f, 24, ring);
    Band(m, 0, 1.55f, 0.12f, 0.08f, 24, ring);
    return m.Bytes();
}

std::vector<std::uint8_t> Ball() {
    Mesh m;
    const int stacks = 12, slices = 24;
    const float r = 160;
    auto at = [&](int i, int j) -> V3 {
        const float th = kPi * i / stacks, ph = 2 * kPi * j / slices;
        return {r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph)};
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const V3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            const V3 out = Unit(a + b + c + d);
            // At the top pole a and b coincide, and at the bottom pole c and d do, so the triangle
            // without area is left out there.
            if (i > 0) m.Tri(a, b, c, out, 0xFF80A080);
            if (i < stacks - 1) m.Tri(a, c, d, out, 0xFF80A080);
        }
    return m.Bytes();
}

// One segment of a column: 1324 play-field pixels long at 48 pixels to the unit.
constexpr float kSegment = 1324.0f / 48.0f;

std::vector<std::uint8_t> SlotRings() {
    Mesh m;
    const float h = kSegment / 2;
    const std::uint32_t rail = 0xFF909090, frame = 0xFF707878;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2) {
            const float x = 3.0f * sx, z = 3.0f * sz;
            m.Box({x - 0.2f, -h, z - 0.2f}, {x + 0.2f, h, z + 0.2f}, rail);
        }
    const int frames = 8;
    for (int k = 0; k < frames; ++k) {
        // The half-step offset keeps frames evenly spaced across stacked segments: the step is
        // about 3.45, and the outermost frames lie half a step from the ends.
        const float y = -h + kSegment * (k + 0.5f) / frames, t = 0.25f, s = 3.6f, w = 0.35f;
        m.Box({-s, y - t, -s}, {s, y + t, -s + w}, frame);
        m.Box({-s, y - t, s - w}, {s, y + t, s}, frame);
        m.Box({-s, y - t, -s + w}, {-s + w, y + t, s - w}, frame);
        m.Box({s - w, y - t, -s + w}, {s, y + t, s - w}, frame);
    }
    return m.Bytes();
}

std::vector<std::uint8_t> SlotTrench() {
    Mesh m;
    const float h = kSegment / 2, half = 4.0f, floorZ = 3.0f, top = -1.0f;
    const std::uint32_t floorC = 0xFF606868, wallC = 0xFF808888, ribC = 0xFFA0A8A8;
    m.TwoSidedQuad({-half, -h, floorZ}, {half, -h, floorZ}, {half, h, floorZ}, {-half, h, floorZ}, {0, 0, -1}, floorC);
    for (int side = -1; side <= 1; side += 2) {
        const float x = half * side;
        m.TwoSidedQuad({x, -h, floorZ}, {x, h, floorZ}, {x, h, top}, {x, -h, top}, {-1.0f * side, 0, 0}, wallC);
    }
    const int ribs = 12;
    for (int k = 0; k < ribs; ++k) {
        const float y = -h + kSegment * (k + 0.5f) / ribs;
        m.Box({-half, y - 0.3f, floorZ - 0.25f}, {half, y + 0.3f, floorZ}, ribC);
        for (int side = -1; side <= 1; side += 2) {
            const float x = half * side;
            // Box needs ordered bounds, but the offset from the wall changes sign with the side:
            // -4 and -3.5 on one, 4 and 3.5 on the other. Taking min and max serves both.
            m.Box({std::min(x, x - 0.5f * side), y - 0.3f, top}, {std::max(x, x - 0.5f * side), y + 0.3f, floorZ}, ribC);
            if (k % 3 == 1)
                m.Box({std::min(x - 0.5f * side, x - 1.3f * side), y - 0.9f, floorZ - 1.6f},
                      {std::max(x - 0.5f * side, x - 1.3f * side), y + 0.9f, floorZ - 0.25f}, wallC);
        }
    }
    return m.Bytes();
}
} // namespace

// An id without a maker throws, so it cannot yield an empty mesh.
std::vector<std::uint8_t> MakeModel(const Entry& e) {
    switch (e.id) {
    case 101: return Boss();
    case 102: return Ball();
    case 103: return SlotRings();
    case 104: return SlotTrench();
    }
    throw std::runtime_error("no model maker for this id");
}

} // namespace resgen
