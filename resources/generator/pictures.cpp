// The painters of the built-in pictures. Every picture is drawn on the key colour (black), so the
// background is transparent wherever the game keys it; opaque parts never go darker than the
// snap threshold, so no colour format turns them into the key.
#include "generator.h"
#include "pixelfont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace resgen {
namespace {

constexpr float kPi = 3.14159265358979f;
const char* const kBold = "DejaVuSans-Bold";
const char* const kSans = "DejaVuSans";
const char* const kCond = "DejaVuSansCondensed-Bold";

// Hex is not constexpr, so these colours may be set as late as program start-up. The painters read
// them only when they run, which must be after that.
const Colour kGreen = Hex(0x33FF66);
const Colour kMidGreen = Hex(0x22A048);
const Colour kDimGreen = Hex(0x1A5A2E);
const Colour kDarkGreen = Hex(0x0E2A18);
const Colour kWhite = Hex(0xF0F4F0);
const Colour kAmber = Hex(0xFFB030);
const Colour kRed = Hex(0xFF3838);
const Colour kCyan = Hex(0x40E0FF);
const Colour kGrey = Hex(0x7A867E);
const Colour kPanel = Hex(0x0C161A);
// Small texts: bright enough for 4.5 : 1 on the dark panels.
const Colour kLabel = Hex(0x4CD07A);
// The dark plate behind texts that stand over the play field or the menu's backdrop.
const Colour kPlate = Hex(0x0A1612);
const Colour kWarnPlate = Hex(0x240A0A);
const Colour kYellow = Hex(0xFFE040);

// Deterministic pseudo-random numbers for the painters.
class Rng {
public:
    // The same seed gives the same sequence in each run, so pictures built on random numbers come
    // out alike every time. The arithmetic relies on unsigned overflow wrapping round.
    explicit Rng(unsigned seed) : s_(seed * 2654435761u + 12345u) {}
    float Next() {
        s_ = s_ * 1664525u + 1013904223u;
        // The lowest 8 bits are dropped and the remaining 24 divided by 2^24, so the result is at
        // least 0 and below 1. A float holds 24 bits exactly, so even the largest value, 16777215,
        // does not round up to 1.
        return static_cast<float>(s_ >> 8) / 16777216.0f;
    }

private:
    unsigned s_;
};

// ---- text pictures ----

enum class Style { Hud, Title, Warning, Amber, Report, Plain };

Colour StyleColour(Style s) {
    switch (s) {
    case Style::Hud: return kGreen;
    case Style::Title: return kWhite;
    case Style::Warning: return kRed;
    case Style::Amber: return kAmber;
    case Style::Report: return kWhite;
    case Style::Plain: return kWhite;
    }
    // Reached only by a value outside the enumerators; it gives the function a result on each
    // path.
    return kWhite;
}

// One line of text fitted into the picture with small margins.
void TextLine(Canvas& c, const std::string& text, Colour col, const char* face, int maxSize, Align align, float x0,
              float y0, float w, float h) {
    // FitText chooses the size, so a longer text gets smaller letters instead of leaving the box.
    // The 1.17 below takes a text box to be 1.17 times its pixel size high: size 13 in a box 16
    // high leaves 0.79, so the text starts 0.395 below y0.
    const int size = Canvas::FitText(text, face, maxSize, static_cast<int>(w), static_cast<int>(h));
    float x = x0;
    // Text receives align as well, so x has to be the matching anchor: the left edge, the middle
    // or the right edge of the box.
    if (align == Align::Centre) x = x0 + w / 2;
    if (align == Align::Right) x = x0 + w;
    // Centre the text box vertically.
    const float top = y0 + (h - size * 1.17f) / 2;
    c.Text(text, face, size, x, top, col, align);
}

// Warning, Hud with Amber, and Report each paint an opaque plate and return early. Title and Plain
// reach the last line and get no plate, so the key colour stays behind their letters.
void Caption(Canvas& c, const std::string& text, Style style, Align align = Align::Centre, int maxSize = 64) {
    const int w = c.Width(), h = c.Height();
    const Colour col = StyleColour(style);
    float margin = h >= 20 ? 4 : 2;
    if (style == Style::Warning) {
        // A dark plate, so the red flashes behind it never wash the text out; hazard bars on both
        // ends, then the text between them.
        c.FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), kWarnPlate);
        c.FrameRect(0, 0, static_cast<float>(w), static_cast<float>(h), 1, kRed);
        // x takes the values 3, 10, 17 and 24, giving four bars at each end that all lean the same
        // way. The innermost ones end at 31 and w - 31, five pixels clear of the text box, which
        // runs from 36 to w - 36.
        for (int x = 3; x < 31; x += 7) {
            c.Polygon({float(x), float(h - 3), float(x + 4), 3.0f, float(x + 7), 3.0f, float(x + 3), float(h - 3)}, kRed);
            c.Polygon({float(w - x - 7), float(h - 3), float(w - x - 3), 3.0f, float(w - x), 3.0f, float(w - x - 4), float(h - 3)}, kRed);
        }
        TextLine(c, text, kYellow, kBold, maxSize, Align::Centre, 36, 0, static_cast<float>(w - 72), static_cast<float>(h));
        return;
    }
    if (style == Style::Hud || style == Style::Amber) {
        // On a dark plate with a marker bar at the start: these stand over the play field.
        c.FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), kPlate);
        // The marker stands on the side the text is aligned to: at w - 3 for right-aligned text,
        // otherwise at 0.
        const float bx = align == Align::Right ? w - 3.0f : 0.0f;
        c.FillRect(bx, 0, bx + 3, static_cast<float>(h), Scale(col, 0.7f));
        // The box keeps four pixels between text and marker on either side: it spans 7 to w - 3
        // with the bar on the left, and 3 to w - 7 with the bar on the right.
        TextLine(c, text, col, kBold, maxSize, align, align == Align::Right ? 3 : 7, 0, w - 10.0f, static_cast<float>(h));
        return;
    }
    if (style == Style::Report) {
        c.FillRect(0, 0, static_cast<float>(w), static_cast<float>(h), kPlate);
        c.FillRect(0, h - 1.0f, static_cast<float>(w), static_cast<float>(h), kMidGreen);
        // The text box ends at h - 5, four pixels above the green rule in the last row.
        TextLine(c, text, col, kBold, maxSize, Align::Centre, 0, 1, static_cast<float>(w), h - 6.0f);
        return;
    }
    TextLine(c, text, col, kBold, maxSize, align, margin, 0, w - 2 * margin, static_cast<float>(h));
}

// A caption with a small header line above the main line.
void TwoLines(Canvas& c, const std::string& head, const std::string& main, Colour headCol, Colour mainCol) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.FillRect(0, 0, w, h, kPlate);
    // The header gets 36 percent of the height, rounded down to a whole row. A picture 40 high
    // splits at 14: the header box covers rows 1 to 14 and the main line rows 14 to 39.
    const float split = std::floor(h * 0.36f);
    TextLine(c, head, headCol, kBold, 64, Align::Left, 8, 1, w - 12, split - 1);
    TextLine(c, main, mainCol, kBold, 64, Align::Left, 8, split, w - 12, h - split - 1);
    c.FillRect(0, 0, 3, h, headCol);
}

// Pixel-font label (for the tiny HUD pictures).
void PixelLabel(Canvas& c, const std::string& text, Colour col, int x = 0, int y = 0) { c.PixelText(text, x, y, col); }

// ---- shapes ----

// Isometric wire cube centred at (cx, cy) with edge s.
void WireCube(Canvas& c, float cx, float cy, float s, float angle, Colour col, float width = 1.2f, float a = 1) {
    // Corner i takes its x, y and z sign from bits 0, 1 and 2 of i, so corner 5 is right, low in y
    // and high in z. The edge table below depends on this numbering.
    float px[8], py[8];
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? 0.5f : -0.5f, y = (i & 2) ? 0.5f : -0.5f, z = (i & 4) ? 0.5f : -0.5f;
        // Turn about the vertical axis, then tilt towards the viewer.
        const float xr = x * std::cos(angle) - z * std::sin(angle), zr = x * std::sin(angle) + z * std::cos(angle);
        const float tilt = 0.55f;
        // The projection is parallel: depth only shifts a corner up or down through the tilt and
        // never shrinks it, so opposite edges stay parallel on the picture.
        px[i] = cx + xr * s;
        py[i] = cy + (y * std::cos(tilt) - zr * std::sin(tilt)) * s;
    }
    // Each edge joins two corners whose numbers differ in one bit: four edges for bit 0, four for
    // bit 1 and four for bit 2.
    const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) c.Line(px[e[0]], py[e[0]], px[e[1]], py[e[1]], width, col, a);
}

// Additive ray: a thin tapered glow line from the centre.
void Ray(Canvas& c, float cx, float cy, float angle, float length, float width, Colour col) {
    // One glow is laid per pixel of length. A length below 1 gives no steps, so the loop, and with
    // it the division by steps, is skipped.
    const int steps = static_cast<int>(length);
    for (int i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        const float x = cx + std::cos(angle) * i, y = cy + std::sin(angle) * i;
        // Radius and strength both fall towards the tip. With length 30 and width 3 the first glow
        // has radius 4 and the last 1.1, and the overlapping glows add up to a line.
        c.Glow(x, y, width * (1 - t) + 1, col, 2, 0.25f * (1 - t));
    }
}

// ---- the ship ----

struct P3 {
    // In PaintShip x runs to the right, y towards the top of the picture, and a larger z is nearer
    // the viewer.
    float x, y, z;
};
// A flat polygon with its unlit colour. PaintShip takes the normal from the first three points, so
// a face needs at least three and they should not lie on one line.
struct Face {
    std::vector<P3> pts;
    Colour col;
};

std::vector<Face> ShipFaces() {
    const Colour hull = Hex(0x9AA8B4), wing = Hex(0x6C7C8C), dark = Hex(0x4A5866), canopy = Hex(0x40D8FF);
    std::vector<Face> f;
    // Adds a face and its twin on the other side of the ship. The points come in by value, so
    // negating x leaves the caller's list and the face already stored untouched. Reversing the
    // order keeps the twin wound in the same direction as the first.
    auto mirror = [&](std::vector<P3> pts, Colour col) {
        f.push_back({pts, col});
        for (P3& p : pts) p.x = -p.x;
        std::reverse(pts.begin(), pts.end());
        f.push_back({pts, col});
    };
    // Main wings (swept delta), fuselage sides, tail fins, canopy.
    mirror({{-2, 16, 1}, {-30, -18, -1}, {-26, -24, -1}, {-6, -20, 1}}, wing);
    mirror({{-30, -18, -1}, {-31, -27, -1}, {-26, -24, -1}}, dark);
    mirror({{0, 36, 2}, {0, -28, 5}, {-7, -26, 1}, {-5, 6, 2}}, hull);
    mirror({{-7, -26, 1}, {-5, 6, 2}, {-9, -6, 0}, {-10, -24, 0}}, dark);
    mirror({{-8, -10, 2}, {-14, -28, 9}, {-11, -29, 2}}, wing);
    // The canopy straddles the centre line and is its own mirror image, so it is added once,
    // without the helper. That makes 11 faces in all.
    f.push_back({{{0, 18, 5}, {-3, 8, 5}, {0, -2, 6}, {3, 8, 5}}, canopy});
    return f;
}

// Draws the ship as flat shaded polygons: each face is turned by the roll angle, projected,
// shaded, then painted from the farthest to the nearest. The model origin lands on (cx, cy), and
// one model unit is scale pixels.
void PaintShip(Canvas& c, float roll, float scale, float cx, float cy, bool glow) {
    std::vector<Face> faces = ShipFaces();
    const float cr = std::cos(roll), sr = std::sin(roll);
    struct Drawn {
        std::vector<float> xy;
        float depth;
        Colour col;
    };
    std::vector<Drawn> drawn;
    const P3 light = {-0.35f, 0.45f, 0.82f};
    for (const Face& face : faces) {
        Drawn d;
        d.depth = 0;
        std::vector<P3> r;
        for (const P3& p : face.pts) {
            // A rotation about the nose-to-tail axis, so y stays as it is. With roll 0.7 the wing
            // point (30, -18, -1) moves to x 22.3 and z -20.1: a positive roll narrows the wings
            // and turns the right one away from the viewer.
            const P3 q = {p.x * cr + p.z * sr, p.y, -p.x * sr + p.z * cr};
            r.push_back(q);
            d.xy.push_back(cx + q.x * scale);
            // Picture rows count downwards while the model's y points to the nose, hence the minus
            // sign.
            d.xy.push_back(cy - q.y * scale);
            d.depth += q.z;
        }
        // The mean z of the corners stands for the whole face in the sort, so faces with different
        // numbers of points can be compared.
        d.depth /= static_cast<float>(r.size());
        // Face normal for the shading.
        const P3 a = r[0], b = r[1], e = r[2];
        P3 n = {(b.y - a.y) * (e.z - a.z) - (b.z - a.z) * (e.y - a.y), (b.z - a.z) * (e.x - a.x) - (b.x - a.x) * (e.z - a.z),
                (b.x - a.x) * (e.y - a.y) - (b.y - a.y) * (e.x - a.x)};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A face whose points fall on one line has a zero normal; the test avoids dividing by zero
        // and leaves it with the base light only.
        if (len > 0) n = {n.x / len, n.y / len, n.z / len};
        // Turns the normal towards the viewer, so a face is lit alike whichever way its points are
        // wound.
        if (n.z < 0) n = {-n.x, -n.y, -n.z};
        // Brightness runs from 0.45 for a face turned from the light to about 1 for one facing it
        // squarely. A face looking straight at the viewer gets 0.45 + 0.55 * 0.82, about 0.90.
        const float lit = 0.45f + 0.55f * std::max(0.0f, n.x * light.x + n.y * light.y + n.z * light.z);
        d.col = Scale(face.col, lit);
        drawn.push_back(d);
    }
    // Farthest first, so nearer faces cover the ones behind them. In level flight the two halves
    // of a mirrored pair have equal depth; the stable sort keeps these in the order of ShipFaces,
    // so the result does not depend on the library's sort.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });
    for (const Drawn& d : drawn) {
        c.Polygon(d.xy, d.col);
        c.PolygonOutline(d.xy, 0.9f, Mix(d.col, kGreen, 0.6f), 0.8f);
    }
    if (glow) {
        // Engine exhausts.
        for (int s = -1; s <= 1; s += 2) {
            // The exhausts sit 4 units either side of the centre, drawn closer together as the
            // ship rolls, and 29 units below it. At scale 1, centre (64, 64) and no roll they are
            // at (60, 93) and (68, 93). They come after the faces so as to lie on top.
            const float ex = cx + (s * 4.0f * cr) * scale, ey = cy + 29 * scale;
            c.Disc(ex, ey, 2.6f * scale, kCyan);
            c.Disc(ex, ey, 1.3f * scale, kWhite);
        }
    }
}

// ---- explosion cells ----

void PaintExplosion(Canvas& c, int cell) {
    // Cells 0 to 13 map to t from 0 to 1, the course of the explosion from flash to fade. Sizes
    // derive from the picture's width, so the cell is meant to be square.
    const float t = cell / 13.0f;
    const float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f, R = c.Width() / 2.0f;
    // Must stay ahead of the power below: for cells 14 and 15 t is above 1, and a negative base
    // with the exponent 1.3 would give NaN.
    if (cell >= 14) {
        // Never drawn by the animation: the last embers.
        c.Glow(cx, cy, R * (cell == 14 ? 0.3f : 0.15f), Hex(0x502010), 2, 0.8f);
        return;
    }
    // The seed changes with the cell, so the sparks get new directions in each one, unlike the
    // blobs further down.
    Rng rng(97 + cell);
    // Falls from 1 to exactly 0 at cell 13. There the ring, blobs and sparks add nothing and only
    // the fireball is left, at strength 0.25.
    const float fade = std::pow(1 - t, 1.3f);
    // Fireball, white core and an expanding heat ring, all additive.
    const float fire = R * (0.22f + 0.45f * std::sqrt(t));
    c.Glow(cx, cy, fire, Mix(Hex(0xFFE0A0), Hex(0xC03008), t), 1.4f, 0.25f + 1.1f * fade);
    // The white core shrinks in strength and is gone from cell 9 on, where 1 - 1.5 t drops below
    // zero; the clamp keeps the glow from subtracting light.
    c.Glow(cx, cy, fire * 0.45f, kWhite, 2, 1.4f * std::max(0.0f, 1 - t * 1.5f));
    // The ring travels from 0.3 R to 0.92 R while its width goes from 3 to 8. Its light falls off
    // as a bell curve on both sides, to about 0.37 of the peak at one width from the middle.
    const float ringR = R * (0.3f + 0.62f * t), ringW = 3 + 5 * t;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            c.Add(x, y, Hex(0xFF9040), 0.55f * fade * std::exp(-std::pow((d - ringR) / ringW, 2)));
        }
    // Blobs of flame that drift outward.
    Rng blobs(11);
    // The fixed seed gives each blob the same angle and relative distance in all cells. As the
    // distance is scaled by the growing fireball, a blob moves outward in a straight line from
    // cell to cell.
    for (int i = 0; i < 14; ++i) {
        const float a = blobs.Next() * 2 * kPi, d = (0.3f + 0.5f * blobs.Next()) * fire, s = (0.1f + 0.1f * blobs.Next()) * R;
        c.Glow(cx + std::cos(a) * d, cy + std::sin(a) * d, s * (0.6f + t), Mix(Hex(0xFFC040), Hex(0x902808), t), 2, 0.9f * fade);
    }
    // Sparks flying out.
    for (int i = 0; i < 20; ++i) {
        const float a = rng.Next() * 2 * kPi, d = R * (0.3f + 0.55f * t) * (0.7f + 0.3f * rng.Next());
        c.Glow(cx + std::cos(a) * d, cy + std::sin(a) * d, 3 + 2 * (1 - t), Hex(0xFFE080), 1, 0.9f * fade);
    }
}

// ---- panels ----

void Grid(Canvas& c, int step, Colour col, float a) {
    // Lines start at 0 and are one pixel wide. With a below 1 the crossings are blended twice and
    // come out stronger.
    for (int x = 0; x < c.Width(); x += step) c.FillRect(static_cast<float>(x), 0, x + 1.0f, static_cast<float>(c.Height()), col, a);
    for (int y = 0; y < c.Height(); y += step) c.FillRect(0, static_cast<float>(y), static_cast<float>(c.Width()), y + 1.0f, col, a);
}

// Paints the frame beside the field; left tells which side of the field the panel stands on. Only
// the left panel reads variant: 1 assist, 2 standby, anything else manual.
void SidePanel(Canvas& c, bool left, int variant) {
    const int w = c.Width(), h = c.Height();
    c.VerticalGradient(0, static_cast<float>(h), Hex(0x0E1A20), Hex(0x0A1216));
    Grid(c, 16, Hex(0x16262C), 1);
    // Frame towards the field and an outer rule.
    const float inner = left ? w - 3.0f : 0.0f;
    c.FillRect(inner, 0, inner + 3, static_cast<float>(h), kMidGreen);
    c.FillRect(left ? inner - 3 : inner + 4, 0, left ? inner - 2 : inner + 5, static_cast<float>(h), kDimGreen);
    // Marks fall at y 8, 40, 72, 104, 136 and so on. On the left panel those at 40, 72 and 104 are
    // left out.
    for (int y = 8; y < h; y += 32) {
        // None beside the score panel's numbers (y 16..128).
        if (left && y >= 16 && y < 128) continue;
        c.FillRect(left ? inner - 8 : inner + 3, static_cast<float>(y), left ? inner : inner + 11, y + 1.0f, kMidGreen);
    }
    if (left) {
        // Label under the lock-on slots, above the credit.
        const char* mode = variant == 1 ? "ASSIST" : variant == 2 ? "STANDBY" : "MANUAL";
        c.FillRect(8, 410, 126, 436, Hex(0x10242A));
        c.FrameRect(8, 410, 126, 436, 1, kDimGreen);
        c.PixelText("MODE", 14, 414, kLabel);
        c.PixelText(mode, 14, 424, variant == 1 ? kAmber : kGreen);
        if (variant == 2) {
            // Title panel: the name down the panel and a few cubes.
            const std::string name = "VALMORINE";
            // Nine letters, 38 pixels apart, start at y 20 and the last at 324, so the column
            // stays above the mode box at 410.
            for (std::size_t i = 0; i < name.size(); ++i)
                c.Text(std::string(1, name[i]), kBold, 30, 66, 20 + 38.0f * i, Hex(0x3CD070), Align::Centre);
            WireCube(c, 30, 60, 26, 0.5f, kDimGreen);
            WireCube(c, 104, 300, 20, 1.1f, kDimGreen);
        }
    } else {
        // Scale beside the target bar (screen x 624..630, y 38..380).
        for (int k = 0; k <= 10; ++k) {
            // Eleven marks divide the 342 pixels from y 380 up to 38 into tenths. Those at the
            // bottom, middle and top are seven pixels long, the rest four.
            const float y = 380 - 34.2f * k;
            c.FillRect(132, y, k % 5 == 0 ? 139.0f : 136.0f, y + 1, kMidGreen);
        }
        c.PixelText("TGT", 119, 388, kLabel);
        c.FillRect(8, 470, 130, 471, kDimGreen);
    }
}

// Pixel-font text whose L and E are one column narrower, for labels that must end early.
void NarrowPixelText(Canvas& c, const std::string& text, int x, int y, Colour col) {
    for (char ch : text) {
        const char* const* rows = Glyph5x7(ch);
        // Dropping the fifth column also shortens the advance: BLADE takes 28 pixels with its last
        // gap instead of 30.
        const int width = ch == 'L' || ch == 'E' ? 4 : 5;
        // A character without a glyph draws nothing but still advances, so it leaves a blank five
        // pixels wide plus the gap.
        if (rows)
            for (int r = 0; r < 7; ++r)
                for (int k = 0; k < width; ++k)
                    if (rows[r][k] == '#') c.FillRect(float(x + k), float(y + r), float(x + k + 1), float(y + r + 1), col);
        x += width + 1;
    }
}

// Score panel: row labels and bar troughs on a dark plate; positions relative to its place at
// (8, 16). The plate hides the side panel's rules behind the numbers (which end at x 134), and two
// tabs reach over the field's edge behind the shot and ray numbers (x 138..153, y 95 and 115).
void ScorePanel(Canvas& c) {
    // Drawn first, since everything below lies on this plate. The three rows share one pattern, 20
    // pixels apart.
    c.FillRect(0, 0, 128, 112, kPanel);
    // Each tab encloses one row: the one from 76 to 90 the shot row at 79 to 86, the one from 96
    // to 110 the ray row at 99 to 106.
    for (float y : {76.0f, 96.0f}) {
        c.FillRect(128, y, 148, y + 14, kPanel);
        c.FrameRect(127, y, 148, y + 14, 1, kDimGreen);
    }
    c.FillRect(0, 12, 128, 13, kDimGreen);
    c.PixelText("KILL", 0, 20, kLabel);
    c.PixelText("LOCK", 0, 39, kLabel);
    c.FillRect(0, 51, 128, 52, kDimGreen);
    const char* labels[3] = {"BLADE", "SHOT", "RAY"};
    for (int i = 0; i < 3; ++i) {
        const float y = 59.0f + 20 * i;
        // BLADE ends three pixels before its bar at x 30.
        NarrowPixelText(c, labels[i], 0, static_cast<int>(y), kLabel);
        // The trough is 95 pixels wide and its frame lies one pixel outside, so a bar drawn in the
        // trough leaves the frame whole.
        c.FillRect(30, y, 125, y + 7, Hex(0x122A1C));
        c.FrameRect(29, y - 1, 126, y + 8, 1, kDimGreen);
    }
    c.FillRect(0, 109, 128, 110, kDimGreen);
}

void GaugePanel(Canvas& c) {
    c.PixelText("SPECIAL", 0, 4, kLabel);
    c.FillRect(0, 17, 95, 24, Hex(0x122A1C));
    c.FrameRect(-1, 16, 96, 25, 1, kDimGreen);
    // Two marks under the trough, at x 31.7 and 63.3, split its 95 pixels into three equal parts.
    for (int k = 1; k < 3; ++k) c.FillRect(95.0f * k / 3, 25, 95.0f * k / 3 + 1, 29, kMidGreen);
    c.FillRect(0, 32, 128, 33, kDimGreen);
}

// All coordinates are fixed for a picture of 40 by 40. Both faces share the same shapes, with the
// colours changed for hurt.
void Face40(Canvas& c, bool hurt) {
    const Colour frame = hurt ? kRed : kGreen;
    c.FillRect(1, 1, 39, 39, Hex(0x102026));
    c.FrameRect(1, 1, 39, 39, 1, frame);
    // Helmet, visor and shoulders.
    c.Polygon({6, 38, 10, 30, 30, 30, 34, 38}, Hex(0x50606A));
    c.Disc(20, 18, 12, hurt ? Hex(0x6A6060) : Hex(0x8A9AA4));
    c.Polygon({10, 16, 30, 16, 28, 24, 12, 24}, hurt ? Hex(0x604040) : Hex(0x38C8F0));
    // Comes last because the streak crosses the visor and the band lies on the helmet.
    if (hurt) {
        c.Line(11, 17, 27, 24, 1.2f, Hex(0xE0E0E0));
        c.FillRect(14, 8, 26, 11, Hex(0xE8E8E8));
        c.FillRect(18.5f, 6, 21.5f, 13, kRed);
    }
}

// The pilot's bust at the top of a tall, otherwise empty picture: drawn at the bottom centre of the
// field, it stands between the mode title (y 40..80) and the chapter box (from y 172) and under
// neither the assist panel (from y 200) nor the box.
void Pilot(Canvas& c, bool assist) {
    // Positions across are measured from the middle m, so the bust stays centred at any width.
    // Nothing is filled below row 86, and the rest of the picture keeps the key colour.
    const float w = static_cast<float>(c.Width()), m = w / 2;
    const Colour line = assist ? kAmber : kGreen;
    const Colour fill = assist ? Hex(0x2A2010) : Hex(0x10261A);
    const std::string name = assist ? "PILOT: ASSIST" : "PILOT: MANUAL";
    c.FillRect(m - 44, 0, m + 44, 11, kPlate);
    c.PixelText(name, static_cast<int>(m) - Canvas::PixelTextWidth(name) / 2, 2, line);
    // Shoulders, then the helmet over them.
    const std::vector<float> shoulders = {m - 80, 86, m - 70, 70, m - 30, 60, m + 30, 60, m + 70, 70, m + 80, 86};
    // The shoulders reach up to row 60 and the helmet down to row 76, so the helmet has to be
    // painted later to cover the overlap.
    c.Polygon(shoulders, fill);
    c.PolygonOutline(shoulders, 1.5f, line);
    c.Line(m, 66, m, 86, 1.2f, Scale(line, 0.6f));
    const std::vector<float> helmet = {m, 14, m + 30, 22, m + 36, 44, m + 28, 68, m, 76, m - 28, 68, m - 36, 44, m - 30, 22};
    c.Polygon(helmet, Hex(0x2E3A42));
    c.PolygonOutline(helmet, 1.5f, line);
    const std::vector<float> visor = {m - 30, 42, m + 30, 42, m + 24, 58, m - 24, 58};
    c.Polygon(visor, assist ? Hex(0x7A5A20) : Hex(0x1E7A9A));
    c.PolygonOutline(visor, 1.2f, kWhite);
    c.Line(m - 24, 46, m - 4, 46, 1.5f, Hex(0xC0F0FF), 0.7f);
    c.Text(assist ? "A" : "M", kBold, 14, m, 21, line, Align::Centre);
}

// Both modes share one layout centred on x 56; only the colour, the words and the cube's angle
// differ.
void AssistPanel(Canvas& c, bool assist) {
    const Colour head = assist ? kAmber : kGreen;
    // Opaque, so the backdrop's bright rings stay out of the text.
    c.FillRect(0, 0, static_cast<float>(c.Width()), static_cast<float>(c.Height()), kPlate);
    c.Text(assist ? "ASSIST" : "MANUAL", kBold, 18, 56, 4, head, Align::Centre);
    c.FillRect(4, 28, 108, 29, head);
    // Empty strings hold a line open: the loop skips the drawing but still moves down 14 pixels.
    // The 11 manual lines start at y 38 to 178 and the 10 assisted ones at 38 to 164, which leaves
    // room for the cube centred at 212.
    const std::vector<std::string> manual = {"RELOAD BY", "YOURSELF", "", "V: RELOAD", "", "WATCH YOUR", "AMMUNITION", "", "", "STICK DOWN:", "ASSIST"};
    const std::vector<std::string> assisted = {"AUTOMATIC", "RELOAD", "HELP", "", "THE SHIP", "RELOADS", "FOR YOU", "", "STICK UP:", "MANUAL"};
    const auto& lines = assist ? assisted : manual;
    int y = 38;
    for (const std::string& l : lines) {
        if (!l.empty()) c.PixelText(l, 56 - Canvas::PixelTextWidth(l) / 2, y, kWhite);
        y += 14;
    }
    WireCube(c, 56, 212, 28, assist ? 0.9f : 0.3f, head, 1.5f);
}

void MenuList(Canvas& c) {
    // Level words line up with the level boxes (x 210..247 and 250..287, y 196..208 on the screen,
    // the picture at (212, 182)); rows with the highlight rows (y 245, then 293 + 16 (n - 1)).
    // An opaque dark plate: the backdrop behind the box is bright.
    c.FillRect(0, 0, static_cast<float>(c.Width()), static_cast<float>(c.Height()), kPlate);
    const Colour disabled = Hex(0x98A49C);
    // Texts start one pixel in, so the plate rims them; NORMAL, with a narrow L, still ends
    // inside its level box (x 350..387 on the screen).
    c.PixelText("DIFFICULTY", 1, 3, kGreen);
    NarrowPixelText(c, "NORMAL", 1, 17, kWhite);
    // Centred on x 56, which is 268 on the screen, the middle of the second level box.
    c.PixelText("EASY", 56 - Canvas::PixelTextWidth("EASY") / 2, 17, kWhite);
    c.FillRect(0, 44, 130, 45, kDimGreen);
    c.PixelText("OPERATION VALMORINE", 2, 66, disabled);
    c.PixelText("CHAPTER", 1, 95, kGreen);
    // rows and enabled run in parallel: entry n - 1 of each describes row n. A disabled row is
    // greyed and gets the LOCKED tag.
    const char* rows[6] = {"CHAPTER 2", "CHAPTER 4", "CHAPTER 6", "CHAPTER 8", "CHAPTER 9", "CHAPTER 00"};
    const bool enabled[6] = {true, false, false, true, true, true};
    for (int n = 1; n <= 6; ++n) {
        // The first row's text is at y 114, or 296 on the screen, three pixels below the top of
        // its highlight row at 293. Each further row adds 16 in both places.
        const int y = 111 + 16 * (n - 1) + 3;
        c.PixelText(rows[n - 1], 6, y, enabled[n - 1] ? kWhite : disabled);
        if (!enabled[n - 1]) c.PixelText("LOCKED", 92, y, Hex(0xC89850));
    }
}

// The width serves for both directions, so the tile must be square.
void Tile(Canvas& c, Colour base, Colour seam, bool hazard) {
    const float w = static_cast<float>(c.Width());
    c.Fill(base);
    Grid(c, 64, Scale(seam, 0.5f), 0.8f);
    if (hazard)
        for (int k = -8; k < 8; ++k)
            c.Polygon({48.0f + k * 24, w - 48, 60.0f + k * 24, w - 48, 108.0f + k * 24, 48, 96.0f + k * 24, 48},
                      Mix(base, seam, 0.25f));
    c.FrameRect(0, 0, w, w, 3, seam);
    c.FrameRect(24, 24, w - 24, w - 24, 2, Scale(seam, 0.7f));
    // Painted after the grid and the stripes, so it covers them between 40 and w - 40 and the cube
    // stands on a plain field.
    c.FillRect(40, 40, w - 40, w - 40, Mix(base, seam, 0.12f));
    for (float x : {12.0f, w - 12}) for (float y : {12.0f, w - 12}) c.Disc(x, y, 3, Scale(seam, 0.8f));
    WireCube(c, w / 2, w / 2, w * 0.28f, 0.6f, seam, 2);
}

void ScrollTile(Canvas& c) {
    const int w = c.Width(), h = c.Height();
    c.Fill(Hex(0x0A1016));
    Grid(c, 40, Hex(0x142430), 1);
    Rng rng(140);
    for (int i = 0; i < 9; ++i) {
        // The four draws happen in the order written: x, y, edge, angle. Changing the order or
        // adding a draw alters the whole pattern.
        const float x = 20 + rng.Next() * (w - 40), y = rng.Next() * h, s = 16 + rng.Next() * 30, a = rng.Next() * 3;
        // Each cube is drawn three times, one picture height apart. A cube at y 5 also appears at
        // h + 5, so a part cut off at the top shows at the bottom and the tile repeats vertically
        // without a seam.
        for (int wrap = -1; wrap <= 1; ++wrap) WireCube(c, x, y + wrap * h, s, a, Hex(0x1E4A3A), 1.2f);
    }
    for (int y = 0; y < h; y += 120) c.FillRect(0, static_cast<float>(y), static_cast<float>(w), y + 1.0f, Hex(0x1C3A44));
}

void Gradation(Canvas& c) {
    const float w = static_cast<float>(c.Width());
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            // The distance is 1 at the middle of each side and about 1.41 in the corners; the
            // clamp below keeps the outer corners at the dark end colour. The width is used for
            // both axes, so the picture must be square.
            const float d = std::hypot(x + 0.5f - w / 2, y + 0.5f - w / 2) / (w / 2);
            const float t = std::min(1.0f, d);
            Colour col = Mix(Hex(0x30C8A0), Hex(0x081428), std::pow(t, 0.8f));
            // The cosine completes nine turns between the centre and the edge, giving nine faint
            // rings. Their weight, at most 0.08, falls to zero at the edge.
            const float ring = 0.5f + 0.5f * std::cos(d * 18 * kPi);
            col = Mix(col, Hex(0x40FFC0), 0.08f * ring * (1 - t));
            c.Set(x, y, col);
        }
}

void Logo(Canvas& c) {
    WireCube(c, 32, 34, 30, 0.6f, kGreen, 2);
    c.PixelText("OPERATION", 72, 4, kLabel);
    // The box is 182 wide, from x 70 to 252, which matches the underline from 72 to 250; TextLine
    // makes the name smaller if it would not fit.
    TextLine(c, "VALMORINE", kWhite, kBold, 40, Align::Left, 70, 12, 182, 40);
    c.FillRect(72, 56, 250, 58, kGreen);
}

void Schematic(Canvas& c) {
    const float w = static_cast<float>(c.Width());
    // Opaque: the title panel around it is filled bright green.
    c.FillRect(0, 0, w, static_cast<float>(c.Height()), kPlate);
    // The scale and the rule at y 210 belong together: 30 units at 2.6 are 78 pixels, so the rule
    // from w / 2 - 78 to w / 2 + 78 spans the 60 units named in the label.
    PaintShip(c, 0, 2.6f, w / 2, 128, true);
    c.Line(20, 236, w - 20, 236, 1, kMidGreen);
    c.Line(w / 2 - 78, 210, w / 2 + 78, 210, 1, kMidGreen);
    c.PixelText("VM-27 INTERCEPTOR", 6, 6, kGreen);
    c.PixelText("LASER X8", 6, 20, kLabel);
    c.PixelText("BLADE", 200, 20, kLabel);
    c.PixelText("SPAN 60", 100, 242, kLabel);
}

void Chart(Canvas& c) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.Fill(Hex(0x0C1C16));
    Grid(c, 32, Hex(0x163428), 1);
    // Five rings with radii 40 to 200 around a point at 62 percent of the width and 40 percent of
    // the height, which the cross lines and the cubes share.
    for (int k = 1; k < 6; ++k) c.Ring(w * 0.62f, h * 0.4f, 40.0f * k, 1.2f, Hex(0x1E6A3A), 0.8f);
    c.Line(w * 0.62f - 220, h * 0.4f, w * 0.62f + 220, h * 0.4f, 1, Hex(0x1E6A3A));
    c.Line(w * 0.62f, h * 0.4f - 220, w * 0.62f, h * 0.4f + 220, 1, Hex(0x1E6A3A));
    Rng rng(287);
    // The number of cubes agrees with the CONTACTS line in the text; change both together. They
    // lie 30 to 200 pixels from the centre, and the angle of the place also turns the cube.
    for (int i = 0; i < 12; ++i) {
        const float a = rng.Next() * 2 * kPi, r = 30 + rng.Next() * 170;
        WireCube(c, w * 0.62f + std::cos(a) * r, h * 0.4f + std::sin(a) * r, 10, a, kRed, 1.2f);
    }
    // Empty strings make the gaps between the paragraphs. With 16 pixels a line, the 23 entries
    // run from y 12 to 364.
    const char* lines[] = {"SECTOR SCAN", "CONTACTS: 12", "CLASS: CUBE", "ORBIT: LOW", "SHIELD: NONE",
                           "STATUS: HOSTILE", "", "INTERCEPTOR", "VM-27 READY", "PILOT: ON BOARD", "LASER X8 OK",
                           "BLADE OK", "", "OBJECTIVE", "DESTROY THE", "CUBE CARRIER", "", "ROUTE", "ORBIT LINE",
                           "DEEP SHAFT", "CORE", "", "GOOD LUCK"};
    int y = 12;
    for (const char* l : lines) {
        c.PixelText(l, 12, y, kGreen);
        y += 16;
    }
    c.FrameRect(1, 1, w - 1, h - 1, 2, kMidGreen);
}

// Title and subtitle go into boxes of fixed size with upper limits of 48 and 18 pixels, so longer
// names shrink to fit.
void ChapterPanel(Canvas& c, const std::string& title, const std::string& sub) {
    c.FillRect(0, 0, static_cast<float>(c.Width()), static_cast<float>(c.Height()), kPlate);
    c.FillRect(0, 10, 6, 118, kGreen);
    TextLine(c, title, kWhite, kBold, 48, Align::Left, 14, 8, 236, 64);
    c.FillRect(14, 78, 250, 80, kMidGreen);
    TextLine(c, sub, kGreen, kBold, 18, Align::Left, 14, 86, 236, 24);
}

void CutIn(Canvas& c) {
    const float w = static_cast<float>(c.Width());
    c.Polygon({0, 10, w - 40, 10, w, 48, w - 40, 86, 0, 86}, Hex(0x0E3A20));
    // The stripes repeat every 24 pixels and shift 40 to the right on the way up. Starting at a
    // negative k fills the left end, where the upper part of a stripe comes in from outside the
    // picture.
    for (int k = -4; k < 11; ++k)
        c.Polygon({k * 24.0f, 86, k * 24.0f + 10, 86, k * 24.0f + 50, 10, k * 24.0f + 40, 10}, Hex(0x145A2C), 0.8f);
    // Both rails stop at w - 40, where the band starts to narrow to its point.
    c.FillRect(0, 10, w - 40, 12, kGreen);
    c.FillRect(0, 84, w - 40, 86, kGreen);
    PaintShip(c, -0.4f, 1.05f, 60, 48, true);
    TextLine(c, "SPECIAL ATTACK", kWhite, kBold, 30, Align::Left, 110, 24, 210, 48);
}

void BottomLine(Canvas& c) {
    const float w = static_cast<float>(c.Width());
    for (int x = 0; x < c.Width(); ++x) {
        // The line fades in over 40 pixels from either end: coverage is 0 at x 0, 0.5 at 20 and 1
        // from 40 on.
        const float edge = std::min(1.0f, std::min(x, c.Width() - 1 - x) / 40.0f);
        c.Blend(x, 21, kMidGreen, edge);
    }
    for (int x = 0; x < c.Width(); x += 30) c.FillRect(static_cast<float>(x), 18, x + 1.0f, 21, kDimGreen);
    c.FillRect(w / 2 - 1, 16, w / 2 + 1, 21, kGreen);
}

void PressStart(Canvas& c) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    c.VerticalGradient(0, h, Hex(0x081018), Hex(0x0C2230));
    // Perspective floor grid.
    const float horizon = 250;
    // The lines are 6 pixels apart at the horizon and 60 at the bottom, and this spreading makes
    // the floor look as if it runs away from the viewer.
    for (int k = -12; k <= 12; ++k) c.Line(w / 2 + k * 6.0f, horizon, w / 2 + k * 60.0f, h, 1, Hex(0x1E6A3A));
    for (int k = 0; k < 12; ++k) {
        // Squaring k / 11 crowds the rows near the horizon: the first steps cover 0.008 and 0.033
        // of the way down, and k 11 lands on the bottom edge.
        const float y = horizon + (h - horizon) * std::pow(k / 11.0f, 2.0f);
        c.Line(0, y, w, y, 1, Hex(0x1E6A3A));
    }
    WireCube(c, w / 2, 120, 60, 0.7f, kGreen, 2);
    c.Glow(w / 2, 120, 50, kMidGreen, 2, 0.4f);
    TextLine(c, "VALMORINE", kWhite, kBold, 44, Align::Centre, 20, 170, w - 40, 50);
    TextLine(c, "PRESS START BUTTON", kGreen, kBold, 20, Align::Centre, 20, 300, w - 40, 28);
    c.PixelText("1 CREDIT 1 PLAY", static_cast<int>(w / 2) - Canvas::PixelTextWidth("1 CREDIT 1 PLAY") / 2, 340, kLabel);
}

void Glyph(Canvas& c, char d, Colour col, int scale, int x, int y) { c.PixelDigit(d, x, y, col, scale); }

void GradeLetter(Canvas& c, char letter) {
    const Colour cols[5] = {Hex(0xFFD040), Hex(0xFF6040), Hex(0x40FF80), Hex(0x40C0FF), Hex(0xA0A0A0)};
    const std::string letters = "SABCD";
    // The letter's place in the string is the index into cols, so the letter must be one of these
    // five: B is at 2 and turns green. Both lists have to keep the same order.
    const Colour col = cols[letters.find(letter)];
    c.Text(std::string(1, letter), kBold, 24, c.Width() / 2.0f, -1, col, Align::Centre);
}

void Blob(Canvas& c, Colour col) {
    const float w = static_cast<float>(c.Width());
    // A coloured halo as wide as the picture with a white core two fifths as wide on top; both
    // scale with the width.
    c.Glow(w / 2, w / 2, w / 2, col, 2.2f, 1.0f);
    c.Glow(w / 2, w / 2, w / 5, kWhite, 2, 0.8f);
}

void CoursePicture(Canvas& c, int n) {
    c.FillRect(1, 1, 63, 47, Hex(0x102026));
    c.FrameRect(1, 1, 63, 47, 1, kDimGreen);
    char label[16];
    // One-digit numbers get a leading zero, so 1 becomes C-01 and all 19 labels are equally long.
    // snprintf never writes past the 16 characters.
    std::snprintf(label, sizeof label, "C-%02d", n);
    c.PixelText(label, 6, 5, kGreen);
    // Each course turns its cube 0.3 radians further than the one before, which tells the pictures
    // apart.
    WireCube(c, 40, 30, 16, 0.3f * n, kMidGreen);
}

// ---- the table of painters ----

using Painter = std::function<void(Canvas&)>;

// Builds the map from picture id to painter. Assigning to an id already in the map replaces its
// painter without any notice, so every id, including those computed in the loops, must be used
// once.
std::map<int, Painter> BuildPainters() {
    std::map<int, Painter> p;
    auto cap = [&](int id, std::string text, Style s, Align a = Align::Centre, int maxSize = 64) {
        // The stored painter keeps its own copies of the text and settings, because it runs after
        // BuildPainters has returned. The reference to p is held only by cap itself and is used no
        // later than the build.
        p[id] = [text, s, a, maxSize](Canvas& c) { Caption(c, text, s, a, maxSize); };
    };
    p[250] = [](Canvas& c) { Tile(c, Hex(0x182430), Hex(0x30A050), false); };
    p[220] = [](Canvas& c) { Tile(c, Hex(0x2A2016), Hex(0xC08828), true); };
    p[101] = ScorePanel;
    p[237] = GaugePanel;
    p[102] = [](Canvas& c) {
        c.Glow(32, 32, 30, kGreen, 3, 0.6f);
        Ray(c, 32, 32, 0, 30, 3, kWhite), Ray(c, 32, 32, kPi, 30, 3, kWhite);
        Ray(c, 32, 32, kPi / 2, 30, 3, kWhite), Ray(c, 32, 32, -kPi / 2, 30, 3, kWhite);
    };
    p[103] = [](Canvas& c) {
        for (int y = 2; y < 30; ++y) {
            // Shapes the bullet row by row: the half width is 2 at the tip, 4.5 where t reaches
            // 0.625, and 3.7 on the last row.
            const float t = (y - 2) / 28.0f, half = 2 + 4 * std::sin(std::min(1.0f, t * 1.6f) * kPi / 2) * (1 - t * 0.6f);
            c.FillRect(8 - half, static_cast<float>(y), 8 + half, y + 1.0f, Mix(kGreen, Hex(0x107030), t));
            c.FillRect(8 - half * 0.4f, static_cast<float>(y), 8 + half * 0.4f, y + 1.0f, Mix(kWhite, kGreen, t));
        }
    };
    cap(104, "INSERT COIN", Style::Amber, Align::Centre, 26);
    cap(105, "DEMONSTRATION", Style::Hud, Align::Left, 12);
    p[106] = [](Canvas& c) {
        c.Disc(8, 8, 6, Hex(0xFF8020));
        c.Disc(8, 8, 3, Hex(0xFFF0C0));
    };
    p[107] = [](Canvas& c) {
        c.Ring(32, 32, 24, 2, kRed);
        for (int k = 0; k < 4; ++k) {
            const float a = k * kPi / 2;
            c.Line(32 + std::cos(a) * 16, 32 + std::sin(a) * 16, 32 + std::cos(a) * 30, 32 + std::sin(a) * 30, 2, kRed);
        }
        c.Disc(32, 32, 2, kWhite);
    };
    p[108] = [](Canvas& c) {
        // The frame is laid out in a box of 47 by 41, and the diamond is centred on the box's
        // middle at (23.5, 20.5).
        const float w = 47, h = 41, l = 12;
        for (float x : {1.0f, w - 3}) {
            c.FillRect(x, 1, x + 2, 1 + l, kGreen);
            c.FillRect(x, h - 1 - l, x + 2, h - 1, kGreen);
        }
        c.FillRect(1, 1, 1 + l, 3, kGreen), c.FillRect(w - 1 - l, 1, w - 1, 3, kGreen);
        c.FillRect(1, h - 3, 1 + l, h - 1, kGreen), c.FillRect(w - 1 - l, h - 3, w - 1, h - 1, kGreen);
        c.Polygon({23.5f, 15.5f, 28.5f, 20.5f, 23.5f, 25.5f, 18.5f, 20.5f}, kRed);
        c.PixelText("LOCK", 12, 31, kLabel);
    };
    p[109] = [](Canvas& c) {
        c.Ring(128, 128, 110, 10, Hex(0x60FFA0), 0.9f);
        c.Ring(128, 128, 110, 3, kWhite);
        c.Ring(128, 128, 96, 2, kMidGreen, 0.6f);
    };
    p[111] = [](Canvas& c) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::hypot(x + 0.5f - 128, y + 0.5f - 128);
                // A soft ring: full strength at radius 100, falling to about 0.37 at 14 pixels
                // inside or outside it.
                const float v = std::exp(-std::pow((d - 100) / 14, 2));
                c.Add(x, y, Hex(0xB0FFD0), v);
            }
    };
    p[112] = [](Canvas& c) { Blob(c, Hex(0x80FFA0)); };
    p[113] = [](Canvas& c) { Blob(c, Hex(0x60A0FF)); };
    p[114] = [](Canvas& c) { Blob(c, Hex(0xFF6050)); };
    p[115] = [](Canvas& c) {
        c.Glow(128, 128, 126, Hex(0xFFD8A0), 2.5f, 0.9f);
        c.Glow(128, 128, 50, kWhite, 2, 0.7f);
    };
    p[116] = [](Canvas& c) {
        // Eight rays 45 degrees apart, turned by 22.5 so that none lies along an axis.
        for (int k = 0; k < 8; ++k) Ray(c, 128, 128, k * kPi / 4 + kPi / 8, 124, 6, Hex(0xFFF0D0));
        c.Glow(128, 128, 60, Hex(0xFFE0B0), 2, 0.8f);
    };
    cap(118, "TARGET DESTROYED", Style::Amber, Align::Right, 14);
    for (int d = 0; d < 10; ++d) {
        // The loop variable is captured by value, since the painter runs long after the loop has
        // ended. The first two digit sets are doubled to 8 by 14 pixels and inset; the third, ids
        // 171 to 180, is at single size from the corner.
        p[120 + d] = [d](Canvas& c) { Glyph(c, static_cast<char>('0' + d), Hex(0xFFE040), 2, 4, 1); };
        p[130 + d] = [d](Canvas& c) { Glyph(c, static_cast<char>('0' + d), kCyan, 2, 4, 1); };
        p[171 + d] = [d](Canvas& c) { Glyph(c, static_cast<char>('0' + d), Hex(0xD0FFD8), 1, 0, 0); };
    }
    p[181] = [](Canvas& c) { c.PixelText("%", 0, 0, Hex(0xD0FFD8)); };
    // The 16 cells take ids 141 to 156 in playing order.
    for (int k = 0; k < 16; ++k) p[141 + k] = [k](Canvas& c) { PaintExplosion(c, k); };
    cap(160, "NOW LOADING", Style::Hud, Align::Left, 12);
    // rolls and ships are read in step: 157 is level, 165 and 166 bank one way, 167 and 168 the
    // other, the second of each pair twice as far.
    const float rolls[5] = {0, -0.35f, -0.7f, 0.35f, 0.7f};
    const int ships[5] = {157, 165, 166, 167, 168};
    for (int k = 0; k < 5; ++k) p[ships[k]] = [r = rolls[k]](Canvas& c) { PaintShip(c, r, 1.0f, 64, 64, true); };
    cap(164, "REPLAY", Style::Hud, Align::Left, 12);
    p[169] = CutIn;
    p[170] = BottomLine;
    cap(182, "CREDIT", Style::Hud, Align::Left, 11);
    p[183] = [](Canvas& c) {
        std::vector<float> hex;
        // Polygons are flat lists of x, y, x, y. The comma operator works from left to right, so
        // each x is stored before its y.
        for (int k = 0; k < 6; ++k) hex.push_back(32 + 26 * std::cos(k * kPi / 3)), hex.push_back(32 + 26 * std::sin(k * kPi / 3));
        c.Polygon(hex, kDarkGreen);
        c.PolygonOutline(hex, 2, kGreen);
        WireCube(c, 32, 32, 18, 0.5f, kGreen);
    };
    p[184] = MenuList;
    p[185] = [](Canvas& c) {
        for (int k = 0; k < 16; ++k) {
            // Each of the 16 segments covers 22.5 degrees less 0.04 radians at both ends, which
            // leaves a gap to its neighbours.
            const float a0 = k * kPi / 8 + 0.04f, a1 = (k + 1) * kPi / 8 - 0.04f;
            std::vector<float> seg;
            for (int i = 0; i <= 6; ++i) {
                const float a = a0 + (a1 - a0) * i / 6;
                seg.push_back(128 + std::cos(a) * 122), seg.push_back(128 + std::sin(a) * 122);
            }
            // The inner arc is walked backwards, so the outline runs out along radius 122 and
            // returns along 104 without crossing itself. Walking both arcs forwards would twist
            // the shape.
            for (int i = 6; i >= 0; --i) {
                const float a = a0 + (a1 - a0) * i / 6;
                seg.push_back(128 + std::cos(a) * 104), seg.push_back(128 + std::sin(a) * 104);
            }
            c.Polygon(seg, k % 2 ? Hex(0xFF9040) : Hex(0xFFE0A0));
        }
        c.Ring(128, 128, 92, 2, Hex(0xFF9040));
        for (int k = 0; k < 48; ++k) {
            const float a = k * kPi / 24;
            c.Line(128 + std::cos(a) * 82, 128 + std::sin(a) * 82, 128 + std::cos(a) * 90, 128 + std::sin(a) * 90, 1.5f, Hex(0xFFC080));
        }
    };
    p[186] = [](Canvas& c) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::hypot(x + 0.5f - 128, y + 0.5f - 128) / 124;
                // Pixels outside radius 124 keep the key colour, so the disc has a transparent
                // surround.
                if (d >= 1) continue;
                c.Set(x, y, Mix(Hex(0xFFFFE0), Hex(0xFF7020), std::pow(d, 1.5f)));
            }
        c.Ring(128, 128, 122, 4, Hex(0xFFD080));
    };
    p[187] = [](Canvas& c) {
        c.Ring(128, 128, 120, 5, kWhite);
        c.Ring(128, 128, 114, 8, Hex(0x80FFC0), 0.5f);
    };
    cap(189, "BLADE ONLY", Style::Amber, Align::Right, 12);
    p[190] = [](Canvas& c) { TextLine(c, "OVER KILL", kRed, kBold, 13, Align::Right, 0, 0, 94, 16); };
    p[191] = [](Canvas& c) { Face40(c, false); };
    p[254] = [](Canvas& c) { Face40(c, true); };
    p[211] = [](Canvas& c) {
        c.FillRect(14, 16, 18, 62, Hex(0x60C080));
        c.FillRect(15, 16, 17, 62, kWhite);
        c.Polygon({16, 0, 24, 18, 16, 14, 8, 18}, kGreen);
        c.Polygon({16, 2, 20, 14, 16, 12, 12, 14}, kWhite);
        c.Polygon({10, 56, 22, 56, 20, 62, 12, 62}, kMidGreen);
    };
    p[221] = [](Canvas& c) {
        c.Polygon({32, 4, 60, 32, 32, 60, 4, 32}, kDarkGreen);
        c.PolygonOutline({32, 4, 60, 32, 32, 60, 4, 32}, 2, kGreen);
    };
    p[223] = [](Canvas& c) { c.Polygon({32, 4, 58, 34, 42, 34, 42, 60, 22, 60, 22, 34, 6, 34}, kGreen); };
    // The three level tags take ids 229 to 231; the third is drawn in red instead of green.
    for (int k = 0; k < 3; ++k)
        p[229 + k] = [k](Canvas& c) {
            c.FillRect(0, 0, 24, 16, k == 2 ? Hex(0x5A1A1A) : Hex(0x1A3A22));
            c.FrameRect(0, 0, 24, 16, 1, k == 2 ? kRed : kGreen);
            c.PixelText("LV" + std::to_string(k + 1), 3, 4, k == 2 ? Hex(0xFFC0C0) : kWhite);
        };
    p[238] = [](Canvas& c) {
        for (int k = 0; k < 4; ++k) Ray(c, 32, 32, k * kPi / 2, 30, 3, kWhite);
        c.Glow(32, 32, 12, kWhite, 2, 1);
    };
    p[246] = [](Canvas& c) {
        for (int k = 0; k < 3; ++k) c.PolygonOutline({8, 12.0f + k * 16, 32, 28.0f + k * 16, 56, 12.0f + k * 16}, 3, kGreen);
    };
    p[247] = [](Canvas& c) { PixelLabel(c, "FPS", kLabel, 1, 0); };
    cap(249, "WARNING  HUGE ENEMY APPROACHING", Style::Warning, Align::Centre, 18);
    p[255] = [](Canvas& c) { TwoLines(c, "MODE SELECT", "MANUAL RELOAD", kGreen, kWhite); };
    p[256] = [](Canvas& c) { TwoLines(c, "MODE SELECT", "ASSIST RELOAD", kAmber, kWhite); };
    p[257] = [](Canvas& c) { PixelLabel(c, "MNL #", kGreen, 0, 0); };
    p[258] = [](Canvas& c) { PixelLabel(c, "AST #", kAmber, 0, 0); };
    p[259] = [](Canvas& c) {
        for (int y = 0; y < 128; ++y) {
            // k rises from 0 to 1 over the ten rows at either end, and the three nested bars share
            // it, so the beam is pointed at both ends and at full width from row 10 to 117.
            const float t = std::min(y, 127 - y) / 10.0f, k = std::min(1.0f, t);
            c.FillRect(16 - 10 * k, static_cast<float>(y), 16 + 10 * k, y + 1.0f, Hex(0x20A050));
            c.FillRect(16 - 5 * k, static_cast<float>(y), 16 + 5 * k, y + 1.0f, kGreen);
            c.FillRect(16 - 2 * k, static_cast<float>(y), 16 + 2 * k, y + 1.0f, kWhite);
        }
    };
    p[228] = Schematic;
    p[251] = Logo;
    p[252] = [](Canvas& c) {
        c.Disc(8, 8, 7, Hex(0xFF6010));
        c.Disc(8, 8, 4.5f, Hex(0xFFB040));
        c.Disc(8, 8, 2.5f, Hex(0xFFFFE0));
    };
    cap(289, "ATTACK PHASE", Style::Warning, Align::Centre, 26);
    cap(253, "BITS DEPLOYED", Style::Warning, Align::Centre, 26);
    cap(288, "FINAL FORM", Style::Warning, Align::Centre, 26);
    cap(298, "PHASE 1 / 4", Style::Warning, Align::Centre, 26);
    cap(299, "PHASE 2 / 4", Style::Warning, Align::Centre, 26);
    cap(300, "PHASE 3 / 4", Style::Warning, Align::Centre, 26);
    cap(297, "PHASE 4 / 4", Style::Warning, Align::Centre, 26);
    p[305] = [](Canvas& c) {
        for (int y = 0; y < 256; ++y) {
            // Brightness is symmetric about the gap between rows 127 and 128, close to 1 there and
            // about 0.04 in the first and last rows. The second factor fades each row sideways
            // from the middle.
            const float t = 1 - std::fabs(y - 127.5f) / 128, k = std::pow(t, 0.6f);
            for (int x = 0; x < 32; ++x) {
                const float d = std::fabs(x + 0.5f - 16) / 16;
                c.Add(x, y, Hex(0xA0FFE0), k * std::pow(std::max(0.0f, 1 - d), 3));
            }
        }
    };
    p[306] = [](Canvas& c) { SidePanel(c, true, 0); };
    p[309] = [](Canvas& c) { SidePanel(c, true, 1); };
    p[310] = [](Canvas& c) { SidePanel(c, true, 2); };
    p[307] = [](Canvas& c) { SidePanel(c, false, 0); };
    cap(308, "THANK YOU FOR PLAYING", Style::Title, Align::Centre, 24);
    p[311] = Gradation;
    p[312] = PressStart;
    p[292] = [](Canvas& c) { AssistPanel(c, false); };
    p[293] = [](Canvas& c) { AssistPanel(c, true); };
    p[239] = [](Canvas& c) {
        Ray(c, 64, 64, 0, 62, 5, kWhite), Ray(c, 64, 64, kPi, 62, 5, kWhite);
        Ray(c, 64, 64, kPi / 2, 50, 4, kWhite), Ray(c, 64, 64, -kPi / 2, 50, 4, kWhite);
        c.Glow(64, 64, 40, Hex(0xC0FFE0), 2, 0.9f);
        c.Glow(64, 64, 14, kWhite, 1.5f, 1);
    };
    p[240] = [](Canvas& c) { PixelLabel(c, "NORMAL", kGreen, 24, 2); };
    p[245] = [](Canvas& c) { PixelLabel(c, "EASY", kCyan, 36, 2); };
    const char* grades = "SABCD";
    // Ids 267 to 271 follow the order of the string, from S down to D.
    for (int k = 0; k < 5; ++k) p[267 + k] = [g = grades[k]](Canvas& c) { GradeLetter(c, g); };
    cap(314, "STICK: SELECT   SHOT: DECIDE", Style::Hud, Align::Right, 12);
    cap(313, "STAND BY", Style::Hud, Align::Right, 12);
    cap(222, "AREA 8  DEEP SHAFT", Style::Hud, Align::Right, 13);
    cap(248, "AREA 2  ORBIT LINE", Style::Hud, Align::Right, 13);
    p[161] = [](Canvas& c) { Caption(c, "TARGET  SUGARP", Style::Amber, Align::Right, 13); };
    cap(119, "FINAL APPROACH", Style::Hud, Align::Right, 13);
    p[162] = [](Canvas& c) { ChapterPanel(c, "Chapter 2", "ORBIT LINE"); };
    p[163] = [](Canvas& c) { ChapterPanel(c, "Chapter 8", "DEEP SHAFT"); };
    p[295] = [](Canvas& c) { ChapterPanel(c, "Chapter 9", "THE CORE"); };
    cap(224, "BATTLE REPORT", Style::Report, Align::Centre, 28);
    cap(225, "LIVES BONUS", Style::Report, Align::Centre, 15);
    cap(226, "SCORE", Style::Report, Align::Centre, 15);
    cap(227, "PLAY RANK", Style::Report, Align::Centre, 15);
    const char* bossLines[15] = {"ARMOUR BREACHED",    "CORE TEMPERATURE RISING", "SHIELD OUTPUT FALLING",
                                 "COUNTERATTACK EXPECTED", "KEEP FIRING",        "TARGET DESTROYED",
                                 "AREA SECURED",       "ALL UNITS RETURN",        "MISSION COMPLETE",
                                 "HULL INTEGRITY 75%", "OUTER PLATES LOST",       "TARGET STILL ACTIVE",
                                 "HULL INTEGRITY 25%", "CORE EXPOSED",            "FINISH IT"};
    for (int k = 0; k < 15; ++k) {
        const int id = 272 + k;
        // Ids 277 to 280 are the entries from TARGET DESTROYED to MISSION COMPLETE; these are
        // white, the others amber. An entry inserted before them moves the ids of all that follow,
        // so this range would have to move too.
        const bool clear = id >= 277 && id <= 280;
        p[id] = [text = std::string(bossLines[k]), clear](Canvas& c) {
            TextLine(c, text, clear ? kWhite : kAmber, kBold, 13, Align::Centre, 0, 0, 256, 16);
        };
    }
    p[301] = [](Canvas& c) {
        c.Ring(32, 32, 24, 6, kAmber);
        // The black bar cuts the ring into two arcs. FinishPicture turns its pixels into the key,
        // so the gap is transparent.
        c.FillRect(0, 30, 64, 34, Hex(0));
    };
    p[302] = [](Canvas& c) { WireCube(c, 32, 32, 30, 0.6f, kGreen, 2); };
    p[303] = [](Canvas& c) { c.PolygonOutline({32, 6, 58, 54, 6, 54}, 3, kCyan); };
    p[304] = [](Canvas& c) {
        c.Line(10, 10, 54, 54, 5, kRed);
        c.Line(54, 10, 10, 54, 5, kRed);
    };
    const char* title[6] = {"ORBITAL DEFENCE LINE VALMORINE", "CUBES DESCEND UPON THE COLONY", "ONE INTERCEPTOR REMAINS",
                            "LOCK ON.  RELEASE.  BREAK THROUGH.", "SHOT, BLADE AND EIGHT LASERS", "INSERT COIN TO LAUNCH"};
    // The title lines take ids 260 to 265 in the order of the array.
    for (int k = 0; k < 6; ++k) cap(260 + k, title[k], Style::Hud, Align::Left, 18);
    p[266] = [](Canvas& c) {
        TextLine(c, "Operation", kGreen, kBold, 18, Align::Centre, 0, 0, 320, 22);
        TextLine(c, "VALMORINE", kWhite, kBold, 36, Align::Centre, 0, 20, 320, 40);
    };
    p[287] = Chart;
    p[290] = [](Canvas& c) { Pilot(c, false); };
    p[291] = [](Canvas& c) { Pilot(c, true); };
    p[140] = ScrollTile;
    const char* course2[5] = {"DEMONSTRATION COURSE 2", "THE GAUGE FILLS BY ITSELF", "GAUGE 1000+: SPECIAL ATTACKS",
                              "LOCK EIGHT TARGETS AT ONCE", "COURSE 2 COMPLETE"};
    // The index gives both the id, 232 to 236, and the step number shown, so the second entry is
    // id 233 and reads STEP 2. Reordering the array changes both.
    for (int k = 0; k < 5; ++k)
        p[232 + k] = [t = std::string(course2[k]), k](Canvas& c) {
            TwoLines(c, "COURSE 2  STEP " + std::to_string(k + 1), t, kLabel, kWhite);
        };
    const char* course1[7] = {"DEMONSTRATION COURSE 1", "Z: SHOT  HOLD TO FIRE", "X: LOCK ON  RELEASE TO FIRE",
                              "C: BLADE CUTS BULLETS", "V: RELOAD WHEN EMPTY", "B: DASH", "COURSE 1 COMPLETE"};
    // Built like the other course, with ids 212 to 218 and steps 1 to 7.
    for (int k = 0; k < 7; ++k)
        p[212 + k] = [t = std::string(course1[k]), k](Canvas& c) {
            TwoLines(c, "COURSE 1  STEP " + std::to_string(k + 1), t, kLabel, kWhite);
        };
    // Ids 192 to 210 show courses 1 to 19, hence the k + 1.
    for (int k = 0; k < 19; ++k) p[192 + k] = [k](Canvas& c) { CoursePicture(c, k + 1); };
    return p;
}

const std::map<int, Painter>& Painters() {
    // Built on the first call and kept until the program ends, so later pictures reuse the map and
    // the returned reference stays valid.
    static const std::map<int, Painter> painters = BuildPainters();
    return painters;
}

} // namespace

// Runs the painter registered for the entry's id and throws if there is none, so a new picture in
// the manifest also needs a line in BuildPainters. The result is still in floats; FinishPicture
// makes the final pixels.
Canvas PaintPicture(const Entry& e) {
    const auto& painters = Painters();
    const auto it = painters.find(e.id);
    if (it == painters.end()) throw std::runtime_error("no painter for this id");
    // Filled with the key colour before painting, so whatever a painter leaves alone becomes
    // transparent. Many painters use fixed coordinates, so the entry's size has to suit them.
    Canvas c(e.width, e.height, Hex(e.key));
    it->second(c);
    return c;
}

std::vector<std::uint8_t> FinishPicture(const Entry& e, const Canvas& c) {
    std::vector<std::uint8_t> rgb = c.ToRGB8();
    // Splits 0xRRGGBB into its bytes. The limit of 16 used next is the smallest value with a bit
    // in the upper half of a byte: (15, 15, 15) becomes the key, while (16, 0, 0) stays, as one
    // channel is enough.
    const std::uint8_t kr = (e.key >> 16) & 0xFF, kg = (e.key >> 8) & 0xFF, kb = e.key & 0xFF;
    // Pixels too dark to survive a 4-bit channel become the key itself, so no opaque pixel can turn
    // into a hole in any pixel format (the key is black).
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        if (std::max({rgb[i], rgb[i + 1], rgb[i + 2]}) < 16) rgb[i] = kr, rgb[i + 1] = kg, rgb[i + 2] = kb;
    // Any corner other than TL counts as the bottom right. In a picture of 64 by 64 that is pixel
    // 4095, at byte 12285. The cast makes the product use size_t.
    const std::size_t corner = e.corner == "TL" ? 0 : (static_cast<std::size_t>(e.width) * e.height - 1) * 3;
    // Comes last and overwrites whatever was painted there, so that corner pixel always holds the
    // key colour.
    rgb[corner] = kr, rgb[corner + 1] = kg, rgb[corner + 2] = kb;
    return rgb;
}

// The two lists run in parallel: pixels[i] must hold width * height * 3 bytes for sprites[i]. The
// pixels should come from FinishPicture, since only an exact match with the key counts as
// transparent.
std::vector<std::uint8_t> ContactSheet(const std::vector<Entry>& sprites, const std::vector<std::vector<std::uint8_t>>& pixels) {
    const int cellW = 140, cellH = 132, thumb = 120, cols = 12;
    // Rounds up, so 25 pictures take 3 rows of 12; an empty list gives 0 rows.
    const int rows = static_cast<int>((sprites.size() + cols - 1) / cols);
    Canvas sheet(cols * cellW, rows * cellH, Hex(0x202020));
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const Entry& e = sprites[i];
        Canvas pic(e.width, e.height);
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                const std::size_t k = (static_cast<std::size_t>(y) * e.width + x) * 3;
                // Packs the bytes in the same order as the entry's key, so the two can be compared
                // directly.
                const std::uint32_t rgb = (pixels[i][k] << 16) | (pixels[i][k + 1] << 8) | pixels[i][k + 2];
                // Keyed pixels show as a checkerboard.
                pic.Set(x, y, rgb == e.key ? (((x / 4 + y / 4) % 2) ? Hex(0x303038) : Hex(0x484850)) : Hex(rgb));
            }
        // Shrinks to fit 120 by 108 and never enlarges. A picture of 256 by 256 gets 108 / 256 and
        // becomes 108 by 108; one of 64 by 64 keeps its size.
        const float k = std::min(1.0f, std::min(static_cast<float>(thumb) / e.width, static_cast<float>(thumb - 12) / e.height));
        // Long, thin pictures keep at least one pixel: 1200 by 4 is scaled by 0.1, and its height
        // of 0.4 would otherwise be cut to 0.
        const int tw = std::max(1, static_cast<int>(e.width * k)), th = std::max(1, static_cast<int>(e.height * k));
        // Cells fill row by row: picture 13 stands in the second column of the second row, at
        // (140, 132).
        const int cx = static_cast<int>(i % cols) * cellW, cy = static_cast<int>(i / cols) * cellH;
        // Centres the thumbnail in its cell. It ends at cy + 110 at the latest, six pixels above
        // the label.
        sheet.BlitScaled(pic, cx + (cellW - tw) / 2, cy + 2 + (thumb - 12 - th) / 2, tw, th);
        const std::string label = "#" + std::to_string(e.id) + " " + std::to_string(e.width) + "X" + std::to_string(e.height);
        sheet.PixelText(label, cx + 4, cy + cellH - 16, Hex(0xFFFF80));
    }
    return EncodePng(sheet.Width(), sheet.Height(), sheet.ToRGB8());
}

} // namespace resgen
