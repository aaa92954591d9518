// A float RGB drawing surface for the built-in pictures, with PNG output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace resgen {

struct Colour {
    float r = 0, g = 0, b = 0;
};
Colour Hex(std::uint32_t rgb);
Colour Mix(Colour a, Colour b, float t);
Colour Scale(Colour c, float k);

enum class Align { Left, Centre, Right };

class Canvas {
public:
    Canvas(int width, int height, Colour fill = {});
    int Width() const { return width_; }
    int Height() const { return height_; }

    Colour Get(int x, int y) const;
    void Set(int x, int y, Colour c);
    // Blends c over the pixel with coverage a (0..1).
    void Blend(int x, int y, Colour c, float a);
    // Adds c scaled by k to the pixel (for glows).
    void Add(int x, int y, Colour c, float k);

    void Fill(Colour c);
    void FillRect(float x0, float y0, float x1, float y1, Colour c, float a = 1);
    void FrameRect(float x0, float y0, float x1, float y1, float width, Colour c, float a = 1);
    void Line(float x0, float y0, float x1, float y1, float width, Colour c, float a = 1);
    void Disc(float cx, float cy, float r, Colour c, float a = 1);
    void Ring(float cx, float cy, float r, float width, Colour c, float a = 1);
    // Polygon fill with 4x4 supersampling (any simple polygon).
    void Polygon(const std::vector<float>& xy, Colour c, float a = 1);
    void PolygonOutline(const std::vector<float>& xy, float width, Colour c, float a = 1);
    // Additive radial glow: c * falloff(r / radius)^power.
    void Glow(float cx, float cy, float radius, Colour c, float power = 2, float k = 1);
    void VerticalGradient(float y0, float y1, Colour top, Colour bottom);

    // Text with a TrueType face; size in pixels; y is the top of the text box.
    void Text(std::string_view text, const char* face, int pixelSize, float x, float y, Colour c,
              Align align = Align::Left, float a = 1);
    // Largest size <= maxSize at which text fits width x height; returns the size.
    static int FitText(std::string_view text, const char* face, int maxSize, int width, int height);
    static int TextWidth(std::string_view text, const char* face, int pixelSize);
    // Crisp 5x7 pixel font (upper case, digits, a few signs), one pixel gap.
    void PixelText(std::string_view text, int x, int y, Colour c, int scale = 1);
    static int PixelTextWidth(std::string_view text, int scale = 1);
    // 4x7 digits for the narrow number pictures.
    void PixelDigit(char d, int x, int y, Colour c, int scale = 1);

    void Blit(const Canvas& src, int x, int y);
    // Box-filtered copy of src scaled into the rectangle.
    void BlitScaled(const Canvas& src, int x, int y, int w, int h);

    // 8-bit RGB, rows top to bottom.
    std::vector<std::uint8_t> ToRGB8() const;

private:
    int width_, height_;
    std::vector<Colour> px_;
};

// Writes 8-bit RGB (or an 8-bit palette when 256 colours or fewer), no interlace, no tRNS.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

// Folder of the TrueType faces; set once before any text is drawn.
void SetFontFolder(const std::string& folder);

} // namespace resgen
