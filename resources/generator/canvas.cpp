/*
 * Paints with float colours into a pixel buffer and turns the result into PNG bytes. Shapes and
 * text work out a coverage per pixel and end in Blend, glows end in Add, and copies and gradients
 * in Set; these three drop pixels outside the canvas, so a shape may hang over the edge. Colours
 * may rise above 1 while painting and are clamped when ToRGB8 makes the bytes that EncodePng
 * takes. TrueType text uses fonts owned by the calling thread, while the font folder is shared by
 * all threads.
 */
#include "canvas.h"

#include "pixelfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace resgen {

Colour Hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}
// t is not clamped here: 0 gives a, 1 gives b, and a value outside that range goes beyond them.
Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour Scale(Colour c, float k) { return {c.r * k, c.g * k, c.b * k}; }

namespace {
// Read without a lock, so it must be set before other threads draw text. Faces are cached by name
// alone, so a later change does not reach a face that is already open.
std::string g_fontFolder = "/usr/share/fonts/truetype/dejavu";

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// One FreeType library and face set per thread.
class Fonts {
public:
    Fonts() {
        if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType init failed");
    }
    ~Fonts() {
        // Faces go before the library, because FT_Done_FreeType also frees the faces it still owns
        // and their handles would then be stale.
        for (auto& [name, face] : faces_) FT_Done_Face(face);
        FT_Done_FreeType(lib_);
    }
    // Opens a face on first use and sets its size on every call. The size belongs to the cached
    // face, so asking for the same name at another size also changes the face an earlier call
    // returned.
    FT_Face Face(const char* name, int pixelSize) {
        FT_Face& face = faces_[name];
        if (!face) {
            const std::string path = g_fontFolder + "/" + name + ".ttf";
            // A failed open leaves a null entry in the map, so the next request for that name
            // tries again.
            if (FT_New_Face(lib_, path.c_str(), 0, &face)) throw std::runtime_error("cannot open font " + path);
        }
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
        return face;
    }

private:
    FT_Library lib_ = nullptr;
    std::map<std::string, FT_Face> faces_;
};

Fonts& ThreadFonts() {
    // Built at the thread's first text call and destroyed when the thread ends.
    thread_local Fonts fonts;
    return fonts;
}

// Projects the point onto the segment, clamps the foot to its ends and measures from there. For
// the segment (0,0)-(10,0) and the point (13,4), t is 1.3, clamped to 1, and the distance is 5. A
// segment of no length counts as a single point.
float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = Clamp01(t);
    const float qx = x0 + t * dx - px, qy = y0 + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Even-odd test: counts the edges crossed by a ray going right from the point, with j as the
// vertex before i, so the last edge closes the shape.
bool Inside(const std::vector<float>& xy, float x, float y) {
    bool in = false;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        // The first half holds only if the two ends lie on different sides of y, so yj - yi cannot
        // be 0 in the division. Treating an end exactly on y as not above it makes a vertex shared
        // by two edges count once for a ray passing through.
        if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) in = !in;
    }
    return in;
}
} // namespace

void SetFontFolder(const std::string& folder) { g_fontFolder = folder; }

// The width is widened before multiplying, so the pixel count is not computed in int. Pixels are
// stored row by row, at y * width + x.
Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), px_(static_cast<std::size_t>(width) * height, fill) {}

// Outside the canvas the result is black, the default Colour.
Colour Canvas::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return px_[static_cast<std::size_t>(y) * width_ + x];
}
void Canvas::Set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    px_[static_cast<std::size_t>(y) * width_ + x] = c;
}
void Canvas::Blend(int x, int y, Colour c, float a) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || a <= 0) return;
    Colour& p = px_[static_cast<std::size_t>(y) * width_ + x];
    a = std::min(a, 1.0f);
    p = Mix(p, c, a);
}
// The sum is not limited, so overlapping glows add up beyond 1 and keep their full strength for
// later blending.
void Canvas::Add(int x, int y, Colour c, float k) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || k <= 0) return;
    Colour& p = px_[static_cast<std::size_t>(y) * width_ + x];
    p.r += c.r * k;
    p.g += c.g * k;
    p.b += c.b * k;
}

void Canvas::Fill(Colour c) { std::fill(px_.begin(), px_.end(), c); }

// Pixel x spans x to x + 1, and its coverage is the overlap in x times the overlap in y. From x0 =
// 1.25 to x1 = 3.5, columns 1, 2 and 3 get 0.75, 1 and 0.5. Swapped edges give a coverage of 0 and
// draw nothing.
void Canvas::FillRect(float x0, float y0, float x1, float y1, Colour c, float a) {
    const int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
    const int ix1 = static_cast<int>(std::ceil(x1)), iy1 = static_cast<int>(std::ceil(y1));
    for (int y = iy0; y < iy1; ++y) {
        const float cy = Clamp01(std::min(y + 1.0f, y1) - std::max<float>(y, y0));
        for (int x = ix0; x < ix1; ++x) {
            const float cx = Clamp01(std::min(x + 1.0f, x1) - std::max<float>(x, x0));
            Blend(x, y, c, a * cx * cy);
        }
    }
}

// The border lies inside the rectangle. The side strips leave out the top and bottom ones, so with
// a below 1 the corners are not blended twice.
void Canvas::FrameRect(float x0, float y0, float x1, float y1, float w, Colour c, float a) {
    FillRect(x0, y0, x1, y0 + w, c, a);
    FillRect(x0, y1 - w, x1, y1, c, a);
    FillRect(x0, y0 + w, x0 + w, y1 - w, c, a);
    FillRect(x1 - w, y0 + w, x1, y1 - w, c, a);
}

// Draws a line with round ends, since beyond an end the distance is measured to the end point.
void Canvas::Line(float x0, float y0, float x1, float y1, float w, Colour c, float a) {
    const float h = w / 2;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - h - 1));
    const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + h + 1));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - h - 1));
    const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + h + 1));
    for (int y = std::max(by0, 0); y <= std::min(by1, height_ - 1); ++y)
        for (int x = std::max(bx0, 0); x <= std::min(bx1, width_ - 1); ++x) {
            const float d = SegmentDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1);
            // Coverage falls from 1 to 0 over one pixel centred on the edge. With w = 2, a
            // distance of 0.5 gives 1, 1 gives 0.5 and 1.5 gives 0. Disc and Ring use the same
            // ramp.
            Blend(x, y, c, a * Clamp01(h + 0.5f - d));
        }
}

void Canvas::Disc(float cx, float cy, float r, Colour c, float a) {
    // The casts cut off fractions, and the margin of 2 keeps the soft edge inside the loop bounds.
    for (int y = std::max(0, static_cast<int>(cy - r - 2)); y <= std::min(height_ - 1, static_cast<int>(cy + r + 2)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r - 2)); x <= std::min(width_ - 1, static_cast<int>(cx + r + 2)); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Blend(x, y, c, a * Clamp01(r + 0.5f - d));
        }
}

// r is the radius of the middle of the band: r = 10 with w = 4 covers 8 to 12.
void Canvas::Ring(float cx, float cy, float r, float w, Colour c, float a) {
    const float h = w / 2;
    for (int y = std::max(0, static_cast<int>(cy - r - h - 2)); y <= std::min(height_ - 1, static_cast<int>(cy + r + h + 2)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r - h - 2)); x <= std::min(width_ - 1, static_cast<int>(cx + r + h + 2)); ++x) {
            const float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
            Blend(x, y, c, a * Clamp01(h + 0.5f - d));
        }
}

// xy holds x and y in turn, and fewer than three points draw nothing. The shape closes by itself,
// so the first point need not be repeated.
void Canvas::Polygon(const std::vector<float>& xy, Colour c, float a) {
    if (xy.size() < 6) return;
    float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
    for (std::size_t i = 0; i < xy.size(); i += 2) {
        minx = std::min(minx, xy[i]);
        maxx = std::max(maxx, xy[i]);
        miny = std::min(miny, xy[i + 1]);
        maxy = std::max(maxy, xy[i + 1]);
    }
    for (int y = std::max(0, static_cast<int>(miny) - 1); y <= std::min(height_ - 1, static_cast<int>(maxy) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(minx) - 1); x <= std::min(width_ - 1, static_cast<int>(maxx) + 1); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (Inside(xy, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++hits;
            // Each pixel has 16 sample points, so 4 hits give a quarter of a.
            Blend(x, y, c, a * hits / 16.0f);
        }
}

void Canvas::PolygonOutline(const std::vector<float>& xy, float w, Colour c, float a) {
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        // The modulo joins the last point back to the first.
        const std::size_t j = (i + 1) % n;
        Line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], w, c, a);
    }
}

void Canvas::Glow(float cx, float cy, float radius, Colour c, float power, float k) {
    for (int y = std::max(0, static_cast<int>(cy - radius - 1)); y <= std::min(height_ - 1, static_cast<int>(cy + radius + 1)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - radius - 1)); x <= std::min(width_ - 1, static_cast<int>(cx + radius + 1)); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            // Beyond the radius 1 - d is negative, and pow with a fractional power would give NaN.
            // Inside it, d = 0.5 with power 2 adds a quarter of k.
            if (d >= 1) continue;
            Add(x, y, c, k * std::pow(1 - d, power));
        }
}

// Overwrites the whole canvas: rows above y0 get top and rows below y1 get bottom. From 0 to 10,
// row 0 is mixed at 0.05, as its centre is at 0.5.
void Canvas::VerticalGradient(float y0, float y1, Colour top, Colour bottom) {
    for (int y = 0; y < height_; ++y) {
        const float t = Clamp01((y + 0.5f - y0) / (y1 - y0));
        for (int x = 0; x < width_; ++x) Set(x, y, Mix(top, bottom, t));
    }
}

// Adds up the advances, taking each byte as one character code; one that fails to load adds
// nothing. Advances are in 64ths of a pixel and the sum is rounded up, so 130 gives 3.
int Canvas::TextWidth(std::string_view text, const char* face, int pixelSize) {
    FT_Face f = ThreadFonts().Face(face, pixelSize);
    long w = 0;
    for (char ch : text) {
        if (FT_Load_Char(f, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT)) continue;
        w += f->glyph->advance.x;
    }
    return static_cast<int>((w + 63) / 64);
}

// Tries sizes downward from maxSize to 7. The result 6 is the floor and is returned without a
// test, so such text may still be too big.
int Canvas::FitText(std::string_view text, const char* face, int maxSize, int width, int height) {
    for (int s = maxSize; s > 6; --s) {
        FT_Face f = ThreadFonts().Face(face, s);
        // The descender is negative below the baseline, so subtracting it adds its depth. The test
        // below lets the height run over by 2 pixels.
        const int h = static_cast<int>((f->size->metrics.ascender - f->size->metrics.descender + 63) / 64);
        if (TextWidth(text, face, s) <= width && h <= height + 2) return s;
    }
    return 6;
}

void Canvas::Text(std::string_view text, const char* face, int pixelSize, float x, float y, Colour c, Align align,
                  float a) {
    FT_Face f = ThreadFonts().Face(face, pixelSize);
    // Asks for the same face and size, so the metrics read through f below still hold.
    const int w = TextWidth(text, face, pixelSize);
    float pen = x;
    if (align == Align::Centre) pen = x - w / 2.0f;
    if (align == Align::Right) pen = x - w;
    const float baseline = y + f->size->metrics.ascender / 64.0f;
    for (char ch : text) {
        if (FT_Load_Char(f, static_cast<unsigned char>(ch), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = f->glyph;
        // The pen keeps its fraction from glyph to glyph and is rounded only for placing, so
        // rounding errors do not build up. bitmap_top counts upward from the baseline, hence the
        // minus in the next line.
        const int gx = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        const int gy = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // Rows are pitch bytes apart, which can be more than the glyph's width.
                const unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
                if (v) Blend(gx + static_cast<int>(col), gy + static_cast<int>(row), c, a * v / 255.0f);
            }
        pen += g->advance.x / 64.0f;
    }
}

void Canvas::PixelText(std::string_view text, int x, int y, Colour c, int scale) {
    for (char ch : text) {
        const char* const* rows = Glyph5x7(ch);
        if (rows)
            for (int r = 0; r < 7; ++r)
                for (int col = 0; col < 5; ++col)
                    if (rows[r][col] == '#') FillRect(x + col * scale, y + r * scale, x + (col + 1) * scale, y + (r + 1) * scale, c);
        // Also done for a character without a glyph, which leaves an empty cell. A cell is 5
        // columns and a gap of one.
        x += 6 * scale;
    }
}

int Canvas::PixelTextWidth(std::string_view text, int scale) {
    // The gap after the last character is taken off: 3 characters at scale 2 give 36 - 2 = 34.
    return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void Canvas::PixelDigit(char d, int x, int y, Colour c, int scale) {
    const char* const* rows = Digit4x7(d);
    if (!rows) return;
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 4; ++col)
            if (rows[r][col] == '#') FillRect(x + col * scale, y + r * scale, x + (col + 1) * scale, y + (r + 1) * scale, c);
}

void Canvas::Blit(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.height_; ++sy)
        for (int sx = 0; sx < src.width_; ++sx) Set(x + sx, y + sy, src.Get(sx, sy));
}

// Each target pixel averages the block of source pixels it covers. Going from 10 wide to 4, target
// column 1 averages source columns 2 to 4.
void Canvas::BlitScaled(const Canvas& src, int x, int y, int w, int h) {
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            // When enlarging, a block can come out empty; taking at least one source pixel repeats
            // the nearest one and keeps n above 0 for the division.
            const int sx0 = dx * src.width_ / w, sx1 = std::max(sx0 + 1, (dx + 1) * src.width_ / w);
            const int sy0 = dy * src.height_ / h, sy1 = std::max(sy0 + 1, (dy + 1) * src.height_ / h);
            Colour sum;
            int n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    const Colour p = src.Get(sx, sy);
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    ++n;
                }
            Set(x + dx, y + dy, Scale(sum, 1.0f / n));
        }
}

std::vector<std::uint8_t> Canvas::ToRGB8() const {
    std::vector<std::uint8_t> out(px_.size() * 3);
    for (std::size_t i = 0; i < px_.size(); ++i) {
        // Colours above 1 are cut only here. Rounding to nearest turns 0.5 into 128.
        out[3 * i] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].r) * 255));
        out[3 * i + 1] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].g) * 255));
        out[3 * i + 2] = static_cast<std::uint8_t>(std::lround(Clamp01(px_[i].b) * 255));
    }
    return out;
}

namespace {
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Output goes to memory, so there is nothing to flush. Given a null flush function, libpng would
// use its own, which takes the io pointer for a FILE.
void NoFlush(png_structp) {}
} // namespace

// rgb must hold width * height * 3 bytes, rows top to bottom.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    // Palette when the picture has few colours; the decoder takes both.
    std::unordered_map<std::uint32_t, int> index;
    std::vector<std::uint32_t> palette;
    // Stops at the 257th colour, which is enough to rule out the palette. If the loop gets through
    // the picture with 256 or fewer, index knows every colour in it, so the lookups below find
    // their entry.
    for (std::size_t i = 0; i < rgb.size() && palette.size() <= 256; i += 3) {
        const std::uint32_t c = (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
        if (index.emplace(c, static_cast<int>(palette.size())).second) palette.push_back(c);
    }
    const bool usePalette = palette.size() <= 256;

    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, WriteToVector, NoFlush);
    png_set_compression_level(png, 9);
    std::vector<std::uint8_t> rows;
    int stride;
    if (usePalette) {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> pal(palette.size());
        for (std::size_t i = 0; i < palette.size(); ++i)
            pal[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                      static_cast<png_byte>(palette[i])};
        png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
        stride = width;
        rows.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::uint32_t c = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
            rows[i] = static_cast<std::uint8_t>(index[c]);
        }
    } else {
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        stride = width * 3;
        rows = rgb;
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rows.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace resgen
