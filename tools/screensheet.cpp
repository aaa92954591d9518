// A sheet of the game's screens: the real form, started on the offscreen display, is played with
// scripted keys to fixed frames (title, press start, each menu item and phase, a chapter in play,
// the boss warning and the boss, the battle report, a game over, a demonstration replay); the back
// buffer of each is put into one PNG, and the contrast of the texts is measured on the shots.
//   screensheet <sheet.png> <demomaster folder> [<contrast report>] [--check]
// With --check it fails when a text reads below 4.5 : 1 (a text that effects may pass over is
// reported only).
#include "display/lumex.h"
#include "display/lumexgensurface.h"
#include "platform/input/dinput.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "resources/generator/pixelfont.h"
#include "shell/mainform.h"
#include "sprites/spritelist.h"
#include "tools/headlessgame.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Keys = std::array<std::uint8_t, 256>;

// The buffer is packed RGB, three bytes a pixel with no padding between rows, so the byte offset
// is (y * width + x) * 3. In a 640-wide image pixel (2, 1) starts at byte 1926.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top down
    // Returns 0xRRGGBB, the order that Put, Distance and Luminance take. There is no bounds check,
    // so callers must keep x and y inside the image.
    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
};

// The name is also the key by which main finds the shot for a Probe, so the spelling given to Snap
// and the one in Probes must agree exactly.
struct Shot {
    std::string name;
    Image image;
};

// Copies what the last game tick left in the back buffer into an Image that no longer depends on
// the surface.
Image ReadBack(TLumex& lumex) {
    Image image;
    TLumexGenSurface& back = *lumex.BackBuffer;
    image.width = back.Width;
    image.height = back.Height;
    // Sized and filled with black before the lock, so that a refused lock still returns an image
    // of the right size, whose pixels At can read.
    image.rgb.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0);
    if (back.Lock(nullptr) != 0) return image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Red sits in the low byte here, the reverse of Image::At. The three shifts below
            // therefore store the bytes from the low end up to get R, G, B in memory.
            const std::uint32_t c = back.PixelToColor(back.GetPixel(x, y)); // 0x00BBGGRR
            std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    back.Unlock();
    return image;
}

// The PNG is written under a temporary name and renamed only once it is complete, so a failed run
// leaves a sheet from an earlier run untouched. True means that the rename succeeded too.
bool WritePng(const std::string& path, const Image& image) {
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns non-zero. Any
    // failing png_ call below ends up in this branch, which frees the structures and closes the
    // file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go out top down, as Image stores them. The const_cast is there only because
    // png_write_row takes a non-const pointer in its older signature; the rows are read, not
    // changed.
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up here first. The
    // rename must wait for this result.
    if (std::fclose(f) != 0) return false;
    std::error_code error;
    fs::rename(tmp, path, error);
    return !error;
}

// ---- the sheet ----

void Put(Image& to, int x, int y, std::uint32_t rgb) {
    // Pixels outside the image are dropped, so Label and Sheet can draw up to and past an edge
    // without checks of their own.
    if (x < 0 || y < 0 || x >= to.width || y >= to.height) return;
    std::uint8_t* p = &to.rgb[(static_cast<std::size_t>(y) * to.width + x) * 3];
    p[0] = static_cast<std::uint8_t>(rgb >> 16), p[1] = static_cast<std::uint8_t>(rgb >> 8), p[2] = static_cast<std::uint8_t>(rgb);
}

// Upper-case label in the 5x7 pixel font, scaled.
void Label(Image& to, const std::string& text, int x, int y, int scale, std::uint32_t rgb) {
    // Each glyph cell is 5 pixels plus a gap of 1, times the scale: at scale 2 a character is 10
    // wide and the next one starts 12 further on. A character for which the font has no glyph
    // still advances x and so reads as a space.
    for (char ch : text) {
        const char c = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        if (const char* const* g = resgen::Glyph5x7(c))
            for (int gy = 0; gy < 7; ++gy)
                for (int gx = 0; gx < 5; ++gx)
                    if (g[gy][gx] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx) Put(to, x + gx * scale + sx, y + gy * scale + sy, rgb);
        x += 6 * scale;
    }
}

Image Sheet(const std::vector<Shot>& shots) {
    // A cell is 656 by 512: the shot's 640 by 480, 8 pixels of margin left and right, 24 for the
    // caption above and 8 below. Larger shots are cropped to 640 by 480 by the copy loop, so they
    // cannot run into the next cell.
    constexpr int cols = 4, pad = 8, caption = 24, cellW = 640 + 2 * pad, cellH = 480 + caption + pad;
    Image sheet;
    sheet.width = cols * cellW;
    // Adding cols - 1 rounds up, so a partly filled last row gets its space: 25 shots give (25 +
    // 3) / 4 = 7 rows, 3584 pixels high.
    sheet.height = static_cast<int>((shots.size() + cols - 1) / cols) * cellH;
    sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 0x30);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Shots fill the grid left to right, then down. The shot with i = 5 is in column 1 of row
        // 1, at x0 = 656 + 8 = 664 and y0 = 512 + 24 = 536.
        const int x0 = static_cast<int>(i % cols) * cellW + pad, y0 = static_cast<int>(i / cols) * cellH + caption;
        // The caption starts 20 pixels above the shot and is 14 high at scale 2, which leaves 6
        // free pixels between them. Numbers count from 1, in the order in which the shots were
        // taken.
        Label(sheet, std::to_string(i + 1) + " " + shots[i].name, x0, y0 - 20, 2, 0xFFFF80);
        const Image& s = shots[i].image;
        for (int y = 0; y < s.height && y < 480; ++y)
            for (int x = 0; x < s.width && x < 640; ++x) Put(sheet, x0 + x, y0 + y, s.At(x, y));
    }
    return sheet;
}

// ---- contrast of texts on the shots ----

double Channel(double c) {
    // Undoes the sRGB transfer curve: a byte from 0 to 255 becomes linear light from 0 to 1.
    // Luminance must add up linear values, since the stored bytes are not proportional to light.
    c /= 255;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// Relative luminance of an sRGB colour.
double Luminance(std::uint32_t rgb) {
    return 0.2126 * Channel((rgb >> 16) & 0xFF) + 0.7152 * Channel((rgb >> 8) & 0xFF) + 0.0722 * Channel(rgb & 0xFF);
}
// The lighter value always goes on top, so the order of the arguments does not matter and the
// result is at least 1. White on black gives 1.05 / 0.05 = 21, the highest possible.
double Ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The largest difference in a single channel, not a sum: 0x33FF66 and 0x22A048 differ by 17, 95
// and 30, which gives 95.
int Distance(std::uint32_t a, std::uint32_t b) {
    const auto d = [](std::uint32_t x, std::uint32_t y, int s) {
        return std::abs(static_cast<int>((x >> s) & 0xFF) - static_cast<int>((y >> s) & 0xFF));
    };
    return std::max({d(a, b, 16), d(a, b, 8), d(a, b, 0)});
}

// A text on a shot: the pixels of its colour inside the box are the text; the pixels one or two
// away from the nearest text pixel (two or three for smoothed type, past its anti-aliased edge) are
// what it is read against.
struct Probe {
    // Must equal the name of a shot; main passes over a probe for which it finds none. The entries
    // in Probes are filled by position, so a new field belongs at the end or every entry has to be
    // adapted.
    std::string shot;
    std::string text;
    // The box must lie wholly inside the shot, because ContrastIn reads its pixels without
    // clipping.
    int x1, y1, x2, y2; // screen box, exclusive ends
    std::uint32_t colour;
    bool smooth = false;       // TrueType text
    // Zero means that there is no earlier colour, so black cannot be given as one.
    std::uint32_t earlier = 0; // the colour an earlier picture set drew it in, if another
    // Counts as absent while ex2 <= ex1, which the defaults satisfy. It can be set without an
    // earlier colour, for a text that only changed its place.
    int ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0; // and its box there, if another
    bool overdrawn = false;                 // effects of a later list may pass over it
};

// While found is false, ratio stays 0 and means nothing, so test found first. The pixel count lets
// Contrast choose between two places for the same text.
struct Measure {
    std::string line;
    double ratio = 0;
    bool found = false;
    std::size_t pixels = 0;
};

// Works in three passes: mark the text pixels by colour, collect the luminance of the pixels
// around them, then compare the median of the text with a near-worst background value.
Measure ContrastIn(const Image& image, const Probe& p) {
    Measure m;
    const int w = p.x2 - p.x1, h = p.y2 - p.y1;
    std::vector<std::uint8_t> text(static_cast<std::size_t>(w) * h, 0);
    std::vector<double> textL;
    // A pixel counts as text when no channel is more than 24 away from the probe's colour, which
    // allows for small deviations but leaves out most blended edge pixels. The mask uses box
    // coordinates, the image screen coordinates.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Distance(image.At(p.x1 + x, p.y1 + y), p.colour) <= 24) {
                text[static_cast<std::size_t>(y) * w + x] = 1;
                textL.push_back(Luminance(image.At(p.x1 + x, p.y1 + y)));
            }
    std::vector<double> backL;
    // The scan reaches 3 pixels beyond the box, because the background ring of a letter at the
    // very edge of the box can lie that far out. Only this margin needs clipping against the
    // screen.
    for (int y = -3; y < h + 3; ++y)
        for (int x = -3; x < w + 3; ++x) {
            const int sx = p.x1 + x, sy = p.y1 + y;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height) continue;
            // 99 stands for no text within 3 pixels. Distance is the larger of the two offsets, so
            // the ring around a pixel is square. A text pixel finds itself at 0 and is thereby
            // kept out of the background.
            int nearest = 99;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int tx = x + dx, ty = y + dy;
                    if (tx < 0 || ty < 0 || tx >= w || ty >= h || !text[static_cast<std::size_t>(ty) * w + tx]) continue;
                    nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
                }
            // Plain text takes distances 1 and 2. Smoothed text takes 2 and 3, because its blended
            // edge pixels at distance 1 would pass for background close to the text colour and
            // spoil the ratio.
            const int from = p.smooth ? 2 : 1;
            if (nearest >= from && nearest <= from + 1) backL.push_back(Luminance(image.At(sx, sy)));
        }
    char buf[256];
    // Fewer than 4 matching pixels are taken as chance hits of the background rather than as text.
    // This return also keeps the median, the index and the mean below away from empty lists.
    if (textL.size() < 4 || backL.empty()) {
        std::snprintf(buf, sizeof buf, "%-22s %-28s text not found", p.shot.c_str(), p.text.c_str());
        m.line = buf;
        return m;
    }
    std::sort(textL.begin(), textL.end());
    // The median keeps a few off-colour matches from shifting the luminance of the text.
    const double t = textL[textL.size() / 2];
    // The background pixel 5 % from the worst, so that a stray spark does not decide it.
    std::sort(backL.begin(), backL.end(), [t](double a, double b) { return std::fabs(a - t) < std::fabs(b - t); });
    // The list starts with the values closest to the text, the hardest to read against. Of 400
    // background pixels the 20 closest are skipped and index 20 is used; with fewer than 20 the
    // index is 0, the very closest.
    const double worst = backL[backL.size() / 20];
    double mean = 0;
    for (double b : backL) mean += b;
    // The mean is for the report only, as the typical value. The ratio rests on the near-worst
    // one.
    mean /= static_cast<double>(backL.size());
    m.ratio = Ratio(t, worst);
    m.found = true;
    m.pixels = textL.size();
    std::snprintf(buf, sizeof buf, "%-22s %-28s %6.2f : 1   (text L %.3f, background L typical %.3f, worst %.3f)",
                  p.shot.c_str(), p.text.c_str(), m.ratio, t, mean, worst);
    m.line = buf;
    return m;
}


// The texts measured, by shot; boxes in screen pixels, colours as the pictures draw them.
std::vector<Probe> Probes() {
    constexpr std::uint32_t green = 0x33FF66, mid = 0x22A048, white = 0xF0F4F0, amber = 0xFFB030, red = 0xFF3838,
                            cyan = 0x40E0FF, grey = 0x98A49C, locked = 0xC89850, digit = 0xD0FFD8, label = 0x4CD07A;
    std::vector<Probe> p;
    // Adds the probes shared by the shots that show the HUD. The last colour in an entry is the
    // earlier one; entries without it are looked for in one colour only.
    const auto hud = [&p](const std::string& shot) {
        p.push_back({shot, "HUD MNL #", 8, 16, 38, 24, green});
        p.push_back({shot, "HUD score digits", 74, 16, 135, 24, digit});
        p.push_back({shot, "HUD KILL label", 8, 36, 34, 44, label, false, mid});
        p.push_back({shot, "HUD KILL digits", 109, 36, 135, 44, digit});
        p.push_back({shot, "HUD LOCK label", 8, 55, 34, 63, label, false, mid});
        p.push_back({shot, "HUD LOCK digits", 109, 55, 135, 63, digit});
        p.push_back({shot, "HUD BLADE label", 8, 75, 38, 83, label, false, mid});
        p.push_back({shot, "HUD SHOT label", 8, 95, 34, 103, label, false, mid});
        p.push_back({shot, "HUD SHOT digits", 138, 95, 154, 103, digit});
        p.push_back({shot, "HUD RAY label", 8, 115, 28, 123, label, false, mid});
        p.push_back({shot, "HUD RAY digits", 143, 115, 154, 123, digit});
        p.push_back({shot, "HUD SPECIAL label", 8, 220, 52, 228, label, false, mid});
        p.push_back({shot, "HUD TGT label", 612, 386, 640, 396, label, false, 0x1A5A2E});
    };
    const auto panels = [&p](const std::string& shot, bool hudShown) {
        p.push_back({shot, "CREDIT label", 32, 456, 80, 472, green, true});
        p.push_back({shot, "credit digit", 84, 460, 89, 468, digit});
        p.push_back({shot, "FPS label", 614, 9, 634, 17, label, false, mid});
        p.push_back({shot, "FPS digits", 593, 9, 613, 17, digit});
        p.push_back({shot, "difficulty label", 580, 22, 632, 34, cyan, false, green});
        // This label is probed only on shots without the HUD.
        if (!hudShown) p.push_back({shot, "side MODE label", 12, 412, 60, 422, label, false, 0x1A5A2E});
    };
    // The menu's texts, each on a shot where no highlight lies over it.
    struct MenuText {
        const char* text;
        int x, y, w;
        std::uint32_t colour, earlier;
    };
    const MenuText menu[] = {
        {"menu DIFFICULTY", 352, 184, 61, green, mid},        {"menu NORMAL", 352, 198, 37, white, 0},
        {"menu EASY", 394, 198, 28, white, 0},                {"menu OPERATION VALMORINE", 354, 247, 116, grey, 0x7A867E},
        {"menu CHAPTER label", 352, 276, 44, green, mid},     {"menu CHAPTER 2", 358, 295, 54, white, 0},
        {"menu CHAPTER 4", 358, 311, 54, grey, 0x7A867E},     {"menu LOCKED 4", 444, 311, 38, locked, 0x405048},
        {"menu LOCKED 6", 444, 327, 38, locked, 0x405048},    {"menu CHAPTER 8", 358, 343, 54, white, 0},
        {"menu CHAPTER 9", 358, 359, 54, white, 0},           {"menu CHAPTER 00", 358, 375, 62, white, 0},
    };
    // Adds the whole menu table for a shot except for the entries named as highlighted. The names
    // are compared with the table's text, so a misspelt one would leave its entry in. Boxes are 9
    // pixels high.
    const auto menuShot = [&](const char* shot, std::initializer_list<const char*> highlighted) {
        for (const MenuText& t : menu) {
            if (std::find_if(highlighted.begin(), highlighted.end(),
                             [&t](const char* h) { return std::string(h) == t.text; }) != highlighted.end())
                continue;
            p.push_back({shot, t.text, t.x, t.y, t.x + t.w, t.y + 9, t.colour, false, t.earlier});
        }
    };
    menuShot("menu chapter 2 easy", {"menu EASY", "menu CHAPTER 2"});
    menuShot("menu chapter 2 normal", {"menu NORMAL", "menu CHAPTER 2"});
    menuShot("menu chapter 8", {"menu EASY", "menu CHAPTER 8"});
    menuShot("menu chapter 00", {"menu EASY", "menu CHAPTER 00"});
    // Two shots share these probes, because the manual mode is the selected one in both of them.
    for (const char* s : {"menu manual", "menu chapter 2 easy"}) {
        p.push_back({s, "menu MODE SELECT", 160, 40, 480, 55, green, true, mid});
        p.push_back({s, "menu MANUAL RELOAD", 160, 55, 480, 80, white, true});
        // No earlier colour but an earlier box: the same green is looked for near the top and near
        // the bottom of the screen, and Contrast takes the place with more matching pixels.
        p.push_back({s, "menu PILOT: MANUAL", 280, 84, 362, 93, green, false, 0, 280, 464, 362, 476});
        p.push_back({s, "menu corner caption", 284, 452, 484, 472, green, true});
        p.push_back({s, "assist panel head", 156, 208, 268, 232, green, true});
        p.push_back({s, "assist panel text", 156, 236, 268, 420, white});
        panels(s, false);
    }
    p.push_back({"menu assist", "menu MODE SELECT", 160, 40, 480, 55, amber, true});
    p.push_back({"menu assist", "menu ASSIST RELOAD", 160, 55, 480, 80, white, true});
    p.push_back({"menu assist", "menu PILOT: ASSIST", 280, 84, 362, 93, amber, false, 0, 280, 464, 362, 476});
    p.push_back({"menu assist", "assist panel text", 156, 236, 268, 420, white});
    p.push_back({"menu blade held", "BLADE ONLY label", 520, 424, 618, 440, amber, true});
    p.push_back({"title", "title side VALMORINE", 0, 0, 136, 400, 0x3CD070, true, 0x1E6A3A});
    p.push_back({"title", "title schematic heading", 140, 0, 500, 60, green, false, 0});
    p.push_back({"title", "title schematic labels", 270, 34, 500, 44, label, false, mid});
    p.push_back({"title", "title schematic span", 360, 254, 460, 268, label, false, mid});
    p.push_back({"title captions", "title caption", 156, 412, 476, 448, green, true});
    panels("title captions", false);
    p.push_back({"press start", "PRESS START BUTTON", 160, 300, 480, 328, green, true});
    p.push_back({"press start", "1 CREDIT 1 PLAY", 240, 340, 400, 348, label, false, mid});
    for (const char* s : {"chapter 2 fight", "chapter 2 late", "boss", "chapter 00 boss"}) {
        hud(s);
        panels(s, true);
    }
    p.push_back({"chapter 2 late", "corner caption", 284, 452, 484, 472, green, true});
    p.push_back({"chapter 2 panel", "chapter panel", 156, 168, 412, 296, white, true});
    p.push_back({"boss warning flash", "boss WARNING", 154, 314, 486, 338, 0xFFE040, true, red});
    p.push_back({"boss warning", "boss WARNING", 154, 314, 486, 338, 0xFFE040, true, red});
    p.push_back({"boss", "corner caption", 284, 452, 484, 472, amber, true});
    // Refers to the entry pushed just before, so nothing may be inserted between the two lines. A
    // low ratio for this text is still listed as LOW but does not fail --check.
    p.back().overdrawn = true; // the boss's light particles are drawn after it
    p.push_back({"battle report end", "report title", 200, 160, 440, 200, white, true});
    p.push_back({"battle report end", "report labels", 220, 210, 420, 330, white, true});
    p.push_back({"battle report end", "report lives bonus", 280, 236, 336, 244, digit});
    p.push_back({"battle report end", "report score", 280, 286, 336, 294, digit});
    p.push_back({"demonstration replay", "course caption head", 156, 152, 484, 168, label, true, mid});
    p.push_back({"demonstration replay", "course caption", 156, 168, 484, 200, white, true});
    p.push_back({"demonstration replay", "INSERT COIN", 220, 224, 420, 256, amber, true});
    p.push_back({"demonstration replay", "DEMONSTRATION label", 504, 416, 616, 432, green, true});
    p.push_back({"demonstration replay", "REPLAY label", 522, 440, 618, 456, green, true});
    return p;
}

// The text is taken in whichever of its colours covers more of the box.
Measure Contrast(const Image& image, const Probe& p) {
    // The current colour and box are measured first. With neither an earlier colour nor an earlier
    // box, that is the whole answer.
    const Measure now = ContrastIn(image, p);
    if (!p.earlier && p.ex2 <= p.ex1) return now;
    // Same colour in two places: a single find wins outright. If both are found, the place with
    // more matching pixels wins, and a tie goes to the current box.
    if (!p.earlier) {
        Probe there = p;
        there.x1 = p.ex1, there.y1 = p.ey1, there.x2 = p.ex2, there.y2 = p.ey2;
        const Measure then = ContrastIn(image, there);
        if (!now.found) return then;
        if (!then.found) return now;
        return then.pixels > now.pixels ? then : now;
    }
    // With an earlier colour, the copy also takes over the earlier box if there is one; otherwise
    // it looks in the same place.
    Probe before = p;
    before.colour = p.earlier;
    if (p.ex2 > p.ex1) before.x1 = p.ex1, before.y1 = p.ey1, before.x2 = p.ex2, before.y2 = p.ey2;
    const Measure then = ContrastIn(image, before);
    // The measure in the current colour stands whenever it was found; the earlier colour only
    // serves as a fallback.
    return now.found ? now : then;
}

// ---- the scripted run ----

class Run {
public:
    // Only a reference is kept, so the form must outlive the Run.
    explicit Run(Tmainform& form) : form_(form) {}

    // Frames with these keys held.
    void Hold(int frames, std::initializer_list<std::uint8_t> keys = {}) {
        // The state starts with every key up, so keys from an earlier call do not stay down;
        // without a list the frames pass with no input. 0x80 is the bit by which DirectInput marks
        // a key as held.
        Keys k{};
        for (std::uint8_t key : keys) k[key] = 0x80;
        for (int f = 0; f < frames; ++f) Tick(k);
    }
    // One frame down, one up: a press.
    void Press(std::uint8_t key, int after = 10) {
        // The key is down for 2 frames and then up for the given number, so a default press takes
        // 12 frames. The released frames separate it from a next press of the same key and give
        // the screen time to react.
        Hold(2, {key});
        Hold(after);
    }
    // Frames of a pilot that fires in bursts, sweeps the field and releases the lasers.
    void Fight(int frames) {
        // fight_ counts on across calls, so FightTo, which asks for one frame at a time, gets a
        // continuous pattern and not its first frame over and over.
        for (int f = 0; f < frames; ++f, ++fight_) {
            Keys k{};
            if (fight_ % 240 < 200) k[platform::DIK_Z] = 0x80;
            // Each step lasts 45 frames and the six steps 270, two of them without movement. At
            // fight_ = 610 the step is 610 / 45 % 6 = 1, so UP is held, together with Z (610 % 240
            // = 130) and V (610 % 700 = 610).
            switch (fight_ / 45 % 6) {
            case 0: k[platform::DIK_LEFT] = 0x80; break;
            case 1: k[platform::DIK_UP] = 0x80; break;
            case 3: k[platform::DIK_RIGHT] = 0x80; break;
            case 4: k[platform::DIK_DOWN] = 0x80; break;
            default: break;
            }
            if (fight_ % 150 >= 60 && fight_ % 150 < 110) k[platform::DIK_X] = 0x80;
            if (fight_ % 500 >= 250 && fight_ % 500 < 275) k[platform::DIK_C] = 0x80;
            if (fight_ % 700 >= 600 && fight_ % 700 < 620) k[platform::DIK_V] = 0x80;
            Tick(k);
        }
    }
    // Fights until the scene's frame counter reaches frame, at most limit frames.
    void FightTo(std::int32_t frame, int limit = 4000) {
        // Returns at once if the counter is already there, and without any notice when the limit
        // runs out. Whether the right scene was reached is for the following Snap to tell.
        for (int f = 0; f < limit && form_.SceneFrame < frame; ++f) Fight(1);
    }
    // Runs until the test holds or limit frames have passed.
    template <class Test> bool Until(Test test, int limit) {
        // The test comes before each frame, so a condition that already holds costs no frame, and
        // once more after the last one. No keys are held while waiting. Script ignores the result
        // and relies on Snap and Miss to record failures.
        for (int f = 0; f < limit; ++f) {
            if (test()) return true;
            Hold(1);
        }
        return test();
    }
    // A shot, which must show one of the scenes given.
    void Snap(const std::string& name, std::initializer_list<std::int32_t> scenes) {
        // The shot is stored even when the scene is wrong, so the sheet shows where the game
        // really was. The miss is only counted here; main turns it into a failure under --check.
        shots.push_back({name, ReadBack(*form_.lumex)});
        const bool reached = std::find(scenes.begin(), scenes.end(), form_.Scene) != scenes.end();
        if (!reached) ++missed;
        std::printf("  %-22s scene %d phase %d frame %d lives %d%s\n", name.c_str(), static_cast<int>(form_.Scene),
                    static_cast<int>(form_.Phase), static_cast<int>(form_.SceneFrame), static_cast<int>(form_.Lives),
                    reached ? "" : "  NOT REACHED");
    }

    // For conditions that Snap cannot see, such as the phase or a running replay. It adds to the
    // same count as a wrong scene.
    void Miss(const char* what) {
        ++missed;
        std::printf("  NOT REACHED: %s\n", what);
    }

    std::vector<Shot> shots;
    int missed = 0;

private:
    void Tick(const Keys& k) {
        // The state is copied into a member so that the address handed over stays valid after this
        // call returns. It has to be set before GameTick, which plays the frame with it.
        keys_ = k;
        platform::SetKeyboardStateForTest(&keys_);
        form_.GameTick();
    }
    Tmainform& form_;
    Keys keys_{};
    int fight_ = 0;
};

void Script(Tmainform& form, Run& run) {
    using namespace platform;
    // Builds a test for Until. The scene number is captured by value because the parameter is gone
    // by the time the test runs.
    const auto scene = [&form](std::int32_t s) { return [&form, s] { return form.Scene == s; }; };

    // The title and its captions.
    run.Until(scene(-5), 10);
    run.Hold(480);
    run.Snap("title", {-5});
    run.Hold(360);
    run.Snap("title captions", {-5});
    // A credit leads to the press-start screen, start to the menu.
    run.Press(DIK_3);
    run.Until(scene(-3), 60);
    run.Hold(60);
    run.Snap("press start", {-3});
    run.Press(DIK_1);
    run.Until(scene(-4), 60);
    run.Hold(120);
    run.Snap("menu manual", {-4});
    run.Press(DIK_DOWN, 120);
    run.Snap("menu assist", {-4});
    // Goes back up to the manual mode, which the later menu probes expect to be selected.
    run.Press(DIK_UP, 120);
    run.Hold(2, {DIK_Z});
    run.Hold(40);
    run.Snap("menu mode confirmed", {-4});
    run.Until([&form] { return form.Phase == 1; }, 200);
    run.Hold(90);
    run.Snap("menu chapter 2 easy", {-4});
    run.Press(DIK_LEFT, 60);
    run.Snap("menu chapter 2 normal", {-4});
    // Returns to EASY. The shots that follow are probed with EASY as the highlighted entry, so
    // leaving NORMAL selected would measure the wrong texts.
    run.Press(DIK_RIGHT, 30);
    for (const char* item : {"menu chapter 8", "menu chapter 9", "menu chapter 00"}) {
        run.Press(DIK_DOWN, 60);
        run.Snap(item, {-4});
    }
    // The shot is taken right after the last frame with C down; the next press releases it.
    run.Hold(30, {DIK_C});
    run.Snap("menu blade held", {-4});
    run.Press(DIK_DOWN, 30); // back to chapter 2
    run.Hold(2, {DIK_Z});
    run.Hold(30);
    run.Snap("menu chapter confirmed", {-4});

    // Chapter 2 in play.
    run.Until(scene(2), 200);
    run.FightTo(420);
    run.Snap("chapter 2 fight", {2});
    run.FightTo(1150);
    run.Snap("chapter 2 panel", {2});
    run.FightTo(1400);
    run.Snap("chapter 2 late", {2});
    // The boss phase of the chapter, reached as its timeline reaches it.
    if (form.Scene == 2 && form.Phase == 0) form.SetupScene(2, 1);
    run.Hold(18);
    run.Snap("boss warning flash", {2});
    run.Hold(26);
    run.Snap("boss warning", {2});
    run.FightTo(490);
    run.Snap("boss", {2});
    // The clear with its battle report, reached as the boss's fall reaches it.
    if (form.Scene == 2) form.SetupScene(2, 2);
    // From here the frames run without input until the counter reaches the wanted values; the
    // limits keep a stalled scene from hanging the run.
    run.Until([&form] { return form.SceneFrame >= 500; }, 600);
    run.Snap("battle report", {2});
    run.Until([&form] { return form.SceneFrame >= 800; }, 400);
    run.Snap("battle report end", {2});
    // Chapter, boss and clear all run as scene 2, so the scene check in Snap cannot tell them
    // apart; the phase can.
    if (form.Phase != 2) run.Miss("battle report: not in the clear");

    // Chapter 00 from the menu, flown with no input until the game is over.
    run.Until([&form] { return form.Scene < 0; }, 1200);
    run.Press(DIK_3);
    run.Press(DIK_1);
    run.Until(scene(-4), 600);
    run.Hold(60);
    run.Hold(2, {DIK_Z});
    run.Until([&form] { return form.Phase == 1; }, 200);
    run.Hold(30);
    // The chapter list wraps round: one step up from its first entry, chapter 2, lands on chapter
    // 00, the last one.
    run.Press(DIK_UP, 30);
    run.Hold(2, {DIK_Z});
    run.Until(scene(10), 200);
    run.Fight(400);
    run.Snap("chapter 00 boss", {10});
    // Lives below zero mark the end of the game. The scene test stops the wait as well if the game
    // leaves chapter 00 in some other way.
    run.Until([&form] { return form.Lives < 0 || form.Scene != 10; }, 20000);
    run.Hold(30);
    run.Snap("game over", {10});
    if (form.Lives >= 0) run.Miss("game over: the ship still flies");
    run.Hold(150);
    run.Snap("game over later", {10});

    // The attract sequence plays the first demonstration replay after the title.
    run.Until([&form] { return form.Replaying && (form.Scene == -1 || form.Scene == -2) && form.SceneFrame < 30; },
              12000);
    run.Hold(200);
    run.Snap("demonstration replay", {-1, -2});
    if (!form.Replaying) run.Miss("demonstration replay: no replay plays");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Recognised only as the last argument; anywhere else it is taken for a file name or makes the
    // count wrong.
    const bool check = !args.empty() && args.back() == "--check";
    if (check) args.pop_back();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: screensheet <sheet.png> <demomaster folder> [<contrast report>] [--check]\n");
        return 2;
    }
    // The error code overload keeps a failed copy from throwing, and the code is not looked at. A
    // run without its replays can still deliver the other shots.
    const auto copyReplays = [&args](const fs::path& folder) {
        std::error_code error;
        fs::copy(args[1], folder / "demomaster", fs::copy_options::recursive, error);
    };
    return RunHeadlessGame("screensheet", [&](Tmainform& form) {
        int status = 0;
        Run run(form);
        Script(form, run);
        std::string report = "contrast of the texts on the screens (WCAG 2 ratio; at least 4.5 : 1 wanted)\n";
        // low counts every text found below the limit, failing only those that no effect may pass
        // over. Texts that were not found enter neither count.
        int low = 0, failing = 0;
        for (const Probe& probe : Probes()) {
            const auto shot = std::find_if(run.shots.begin(), run.shots.end(),
                                           [&probe](const Shot& s) { return s.name == probe.shot; });
            if (shot == run.shots.end()) continue;
            const Measure m = Contrast(shot->image, probe);
            // A text that is not on its shot (a faded caption, a lost ship's bars) is listed apart.
            if (m.found && m.ratio < 4.5) ++low, failing += probe.overdrawn ? 0 : 1;
            report += (!m.found ? "--- " : m.ratio < 4.5 ? "LOW " : "    ") + m.line + "\n";
        }
        report += std::to_string(low) + " texts below 4.5 : 1\n";
        std::fputs(report.c_str(), stdout);
        if (args.size() == 3) std::ofstream(args[2]) << report;
        // The sheet is written before the check, so a failing run still leaves its pictures
        // behind. A sheet that cannot be written fails the run even without --check.
        if (!WritePng(args[0], Sheet(run.shots))) {
            std::fprintf(stderr, "screensheet: cannot write %s\n", args[0].c_str());
            status = 1;
        }
        if (check && (failing > 0 || run.missed > 0)) {
            std::fprintf(stderr, "screensheet: %d texts below 4.5 : 1, %d shots not at their scene\n", failing, run.missed);
            status = 1;
        }
        return status;
    }, copyReplays);
}
