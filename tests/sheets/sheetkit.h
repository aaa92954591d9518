// Shared pieces of the sprite-sheet manager's tests: a scratch executable folder, a 640x480 display
// set up as the game sets it, a device wrapper that records what the manager sends, test pictures as
// resources or loose files, and back-buffer read-back with golden PNGs.
#pragma once
#include "display/lumex.h"
#include "display/lumexgensurface.h"
#include "display/setupdisplay.h"
#include "platform/graphics/d3d.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "platform/win32/resources.h"
#include "sheets/bitmapcontroler.h"
#include "sheets/graphicsdll.h"
#include "tests/sheets/pngtestutil.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace sheetkit {

// The folder is created on the first call and stays the same for the rest of the process; the
// process id separates parallel runs. The closing slash matters because callers append names
// directly.
inline std::string Scratch() {
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("sheets_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sprite");
        return dir.string() + "/";
    }();
    return folder;
}

// Creates the parent folders first and replaces any earlier file of that name. The stream closes
// on return, so the file can be read straight afterwards.
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture whose colours are given by colour(x, y) as 0xRRGGBB, registered as SPRITE #id.
template <class F>
void RegisterPicture(std::int32_t id, int width, int height, F colour) {
    // A static in a template exists once per type F, so each lambda type has its own list, and all
    // of them live to the end of the process. The byte vectors are held by pointer so that growth
    // of the list does not move them.
    static std::vector<std::unique_ptr<std::vector<std::uint8_t>>> keep; // the registry borrows the bytes
    keep.push_back(std::make_unique<std::vector<std::uint8_t>>(pngtest::RgbPng(width, height, colour)));
    // A numeric resource is registered under its number with a leading "#", so id 130 becomes
    // "#130".
    platform::RegisterResource("SPRITE", "#" + std::to_string(id), keep.back()->data(), keep.back()->size());
}

// The same as a loose file "sprite/<id>.png" in the scratch folder.
template <class F>
std::string WriteLoosePicture(std::int32_t id, int width, int height, F colour) {
    // The name is built from the number alone, so writing the same id twice replaces the picture.
    // SheetsFixture deletes these files after each test.
    const std::string path = Scratch() + "sprite/" + std::to_string(id) + ".png";
    WriteBytes(path, pngtest::RgbPng(width, height, colour));
    return path;
}

// ---- a device that records what reaches it and passes it on ----

struct Primitive {
    // fvf tells which vertex list is filled: tl for D3DFVF_TLVERTEX, v for D3DFVF_VERTEX. With
    // another format both stay empty, and type and fvf are still recorded.
    std::uint32_t type = 0, fvf = 0;
    std::vector<D3DTLVERTEX> tl;
    std::vector<D3DVERTEX> v;
};

// Stands in for the real device by implementing the same interface: a call is noted first where it
// is recorded, then forwarded with its result returned. With a null inner device most calls return
// 0, so the recorder also works alone. Clearing, scene begin and end, viewport, lights, texture
// stage states and the getters are forwarded without a record.
class RecordingDevice : public platform::IDirect3DDevice7 {
public:
    explicit RecordingDevice(platform::IDirect3DDevice7* inner) : inner_(inner) {}
    virtual ~RecordingDevice() = default;

    // One line per call: "RS <state>=<value>", "TEX <surface or 0>", "MAT", "WORLD", "VIEW",
    // "PROJ", "DP <type> <count>".
    std::vector<std::string> calls;
    // The lists run in step with calls: the n-th "DP" line belongs to primitives[n], and likewise
    // "MAT" to materials and the TEX lines to textures. Use calls for the order between kinds, and
    // these lists for the contents.
    std::vector<Primitive> primitives;
    std::vector<platform::D3DMATERIAL7> materials;
    std::vector<D3DMATRIX> worlds, views, projections;
    std::vector<platform::IDirectDrawSurface7*> textures;

    // Empties the recording and leaves the inner device alone. The overload with six parameters
    // further down is the device's own Clear and does not touch the recording.
    void Clear() {
        calls.clear();
        primitives.clear();
        materials.clear();
        worlds.clear();
        views.clear();
        projections.clear();
        textures.clear();
    }
    // Only the render-state lines.
    std::vector<std::string> States() const {
        // Keeps the order of the calls and strips the three-character prefix, so "RS 7=1" comes
        // out as "7=1". Repeated settings are kept as separate entries.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("RS ", 0) == 0) out.push_back(c.substr(3));
        return out;
    }

    // Reference counting goes to the inner device. The recorder itself is not counted, and a
    // Release that reaches zero does not delete it; its owner does.
    platform::ULONG AddRef() override { return inner_ ? inner_->AddRef() : 1; }
    platform::ULONG Release() override { return inner_ ? inner_->Release() : 0; }
    platform::HRESULT GetCaps(platform::D3DDEVICEDESC7* d) override { return inner_ ? inner_->GetCaps(d) : 0; }
    platform::HRESULT EnumTextureFormats(platform::LPD3DENUMPIXELFORMATSCALLBACK cb, void* c) override {
        return inner_ ? inner_->EnumTextureFormats(cb, c) : 0;
    }
    platform::HRESULT BeginScene() override { return inner_ ? inner_->BeginScene() : 0; }
    platform::HRESULT EndScene() override { return inner_ ? inner_->EndScene() : 0; }
    platform::HRESULT Clear(platform::DWORD n, platform::D3DRECT* r, platform::DWORD f, D3DCOLOR c, float z,
                            platform::DWORD s) override {
        return inner_ ? inner_->Clear(n, r, f, c, z, s) : 0;
    }
    platform::HRESULT SetViewport(platform::D3DVIEWPORT7* v) override { return inner_ ? inner_->SetViewport(v) : 0; }
    platform::HRESULT GetViewport(platform::D3DVIEWPORT7* v) override { return inner_ ? inner_->GetViewport(v) : 0; }
    platform::HRESULT SetTransform(platform::D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override {
        // The comma keeps both pushes under the one condition, so a line in calls and its matrix
        // are added together. The matrix is copied because the caller may reuse its own. Other
        // transform types are forwarded without a record.
        if (t == platform::D3DTRANSFORMSTATE_WORLD) calls.push_back("WORLD"), worlds.push_back(*m);
        if (t == platform::D3DTRANSFORMSTATE_VIEW) calls.push_back("VIEW"), views.push_back(*m);
        if (t == platform::D3DTRANSFORMSTATE_PROJECTION) calls.push_back("PROJ"), projections.push_back(*m);
        return inner_ ? inner_->SetTransform(t, m) : 0;
    }
    platform::HRESULT GetTransform(platform::D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override {
        return inner_ ? inner_->GetTransform(t, m) : 0;
    }
    platform::HRESULT SetLight(platform::DWORD i, platform::D3DLIGHT7* l) override {
        return inner_ ? inner_->SetLight(i, l) : 0;
    }
    platform::HRESULT LightEnable(platform::DWORD i, platform::BOOL e) override {
        return inner_ ? inner_->LightEnable(i, e) : 0;
    }
    platform::HRESULT SetMaterial(platform::D3DMATERIAL7* m) override {
        calls.push_back("MAT");
        // Copied by value, so later changes to the caller's material do not alter the recording.
        materials.push_back(*m);
        return inner_ ? inner_->SetMaterial(m) : 0;
    }
    platform::HRESULT SetRenderState(platform::D3DRENDERSTATETYPE s, platform::DWORD v) override {
        // State and value are written as plain decimal numbers, so a test must compare against the
        // numeric value of the constant.
        calls.push_back("RS " + std::to_string(s) + "=" + std::to_string(v));
        return inner_ ? inner_->SetRenderState(s, v) : 0;
    }
    platform::HRESULT GetRenderState(platform::D3DRENDERSTATETYPE s, platform::DWORD* v) override {
        return inner_ ? inner_->GetRenderState(s, v) : 0;
    }
    platform::HRESULT SetTextureStageState(platform::DWORD st, platform::D3DTEXTURESTAGESTATETYPE s,
                                           platform::DWORD v) override {
        return inner_ ? inner_->SetTextureStageState(st, s, v) : 0;
    }
    platform::HRESULT SetTexture(platform::DWORD stage, platform::IDirectDrawSurface7* t) override {
        // The line tells just whether a texture was set or cleared; which surface it was is found
        // in textures, where a clear is stored as null. No reference is taken, so these pointers
        // are for comparing, not for use after the surface is gone.
        calls.push_back(t ? "TEX" : "TEX 0");
        textures.push_back(t);
        return inner_ ? inner_->SetTexture(stage, t) : 0;
    }
    platform::HRESULT DrawPrimitive(platform::D3DPRIMITIVETYPE type, platform::DWORD fvf, void* vertices,
                                    platform::DWORD count, platform::DWORD flags) override {
        calls.push_back("DP " + std::to_string(type) + " " + std::to_string(count));
        Primitive p;
        p.type = type;
        p.fvf = fvf;
        // The untyped vertices can be read only through the layout that fvf names, and they are
        // copied because the caller's array need not outlive the call.
        if (fvf == D3DFVF_TLVERTEX) {
            const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
            p.tl.assign(v, v + count);
        } else if (fvf == D3DFVF_VERTEX) {
            const auto* v = static_cast<const D3DVERTEX*>(vertices);
            p.v.assign(v, v + count);
        }
        // Added for an unknown vertex format too, which keeps primitives in step with the "DP"
        // lines.
        primitives.push_back(std::move(p));
        return inner_ ? inner_->DrawPrimitive(type, fvf, vertices, count, flags) : 0;
    }
    platform::HRESULT DrawIndexedPrimitiveVB(platform::D3DPRIMITIVETYPE type, platform::IDirect3DVertexBuffer7* b,
                                             platform::DWORD start, platform::DWORD n, std::uint16_t* indices,
                                             platform::DWORD count, platform::DWORD flags) override {
        // Marks that an indexed draw happened; its arguments are not kept and no entry goes into
        // primitives.
        calls.push_back("DIP");
        return inner_ ? inner_->DrawIndexedPrimitiveVB(type, b, start, n, indices, count, flags) : 0;
    }

private:
    // Borrowed: no reference is added on construction or dropped on destruction, so the real
    // device must outlive its use through the recorder.
    platform::IDirect3DDevice7* inner_;
};

// ---- the display as the game sets it up, with a manager on it ----

class SheetsFixture : public ::testing::Test {
protected:
    // The order matters: the executable folder is set before anything can look for files, OnInit
    // is assigned before the form is created, and the recorder is in place before the manager is
    // built on lumex.
    void SetUp() override {
        platform::SetExeFolder(Scratch());
        platform::Application().Initialize();
        form = std::make_unique<platform::TForm>();
        form->SetClientSize(640, 480);
        lumex = std::make_unique<TLumex>(form.get());
        lumex->Use3D = true;
        lumex->SetAutoDisplayModeInitialize(false);
        lumex->VsyncAtWindowed = false;
        TLumex* l = lumex.get();
        // Captures the raw TLumex pointer, which stays valid because the handler belongs to that
        // same object.
        lumex->OnInit = [l](platform::TObject*, bool) { SetupDisplay(l, false, 16, 360, 480, 640, 480, 480); };
        form->DoCreate();
        // A fatal failure here skips the test body but not TearDown, which therefore has to cope
        // with members that were not set yet.
        ASSERT_NE(lumex->Device, nullptr);
        ScreenWidth = 640;
        ScreenHeight = 480;
        WorldMapWidth = 480;
        FieldWidth = 360;
        FieldHeight = 480;
        // The centre is half of the field set above: 360 / 2 and 480 / 2. Change them together.
        FieldCentreX = 180;
        FieldCentreY = 240;
        DrawOffset = {140, 0};
        // Remembered so that TearDown can put the original device back before lumex is destroyed.
        real = lumex->Device;
        recorder = std::make_unique<RecordingDevice>(real);
        // From here on, whatever uses lumex->Device goes through the recorder, including the
        // constructor of the manager below if it draws or sets states.
        lumex->Device = recorder.get();
        // Repeats because a single call may leave the library bound after earlier tests; the limit
        // of 16 keeps a binding that does not clear from hanging the run.
        for (int i = 0; i < 16 && GraphicsDll().Bound; ++i) UnbindGraphicsDll();
        SetGraphicsDllLoader(nullptr); // no library, as on this platform
        manager = std::make_unique<tbitmapcontroler>(lumex.get(), 2, 360, 480, 0);
        // The global only borrows the manager; the fixture's unique_ptr owns it.
        BitmapControler = manager.get();
    }
    void TearDown() override {
        // Takes things down in dependency order: the manager goes while its display still exists,
        // then lumex gets its own device back and is destroyed before the form it was built on.
        // The recorder goes last of these, once nothing points to it.
        manager.reset();
        if (lumex) lumex->Device = real;
        lumex.reset();
        form.reset();
        recorder.reset();
        DrawOffset = {0, 0};
        // Removes the files but keeps the folder, because Scratch() creates it just once per
        // process and the next test writes there again.
        for (const auto& e : std::filesystem::directory_iterator(Scratch() + "sprite")) std::filesystem::remove(e.path());
        platform::SetExeFolder("");
    }

    std::unique_ptr<platform::TForm> form;
    std::unique_ptr<TLumex> lumex;
    platform::IDirect3DDevice7* real = nullptr;
    std::unique_ptr<RecordingDevice> recorder;
    std::unique_ptr<tbitmapcontroler> manager;
};

// ---- pictures of the back buffer ----

struct Image {
    // Pixel (x, y) starts at byte (y * width + x) * 3, with no row padding, so a 640x480 picture
    // takes 921600 bytes.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes a pixel, rows top down
};

// The back buffer's pixels as RGB.
inline Image ReadBack(TLumex& lumex) {
    Image image;
    TLumexGenSurface& back = *lumex.BackBuffer;
    image.width = back.Width;
    image.height = back.Height;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    // If the lock fails, the caller gets a picture of the right size that is entirely black, since
    // resize filled it with zeros.
    if (back.Lock(nullptr) != 0) return image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // GetPixel returns the surface's own pixel format, and PixelToColor turns that into a
            // colour with red in the low byte; hence the bytes are taken from the bottom up.
            const std::uint32_t c = back.PixelToColor(back.GetPixel(x, y)); // 0x00BBGGRR
            std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    back.Unlock();
    return image;
}

// Writes an 8-bit RGB file and returns false if the file can't be opened or libpng reports an
// error. The rgb data must hold width * height * 3 bytes, as ReadBack and Shrink produce.
inline bool WritePng(const std::string& path, const Image& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns nonzero; the
    // struct and the file are released here because the normal path below is left midway.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Returns false for a file that can't be opened, that libpng rejects or that does not decode to
// three channels. On false the image may already have its new width and height, so use it only
// after true.
inline bool ReadPng(const std::string& path, Image& image) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These conversions bring 16-bit, palette and alpha pictures down to 8-bit RGB. They must be
    // requested before png_read_update_info, which makes the width, height and channel queries
    // describe the converted rows.
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // Greyscale pictures are not expanded to RGB above, so they still have one channel and are
    // refused here; their rows would not fit the 3-byte layout.
    if (png_get_channels(png, info) != 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    // Reads each row once, which matches the non-interlaced files that WritePng makes.
    for (int y = 0; y < image.height; ++y)
        png_read_row(png, image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// The picture downscaled by an integer factor (box filter), which the goldens are kept at.
inline Image Shrink(const Image& in, int factor) {
    // factor must be at least 1. A remainder is cut off: a width of 5 with factor 2 gives 2
    // columns, and the fifth source column is not used.
    Image out;
    out.width = in.width / factor;
    out.height = in.height / factor;
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Each channel is averaged over factor * factor pixels and rounded down: 10, 10,
                // 10 and 13 sum to 43, and 43 / 4 gives 10.
                int sum = 0;
                for (int j = 0; j < factor; ++j)
                    for (int i = 0; i < factor; ++i)
                        sum += in.rgb[((static_cast<std::size_t>(y) * factor + j) * in.width + x * factor + i) * 3 + c];
                out.rgb[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<std::uint8_t>(sum / (factor * factor));
            }
    return out;
}

// Share of channel values that differ from the golden by more than `tolerance`.
inline double Mismatch(const Image& a, const Image& b, int tolerance) {
    // Pictures of different size count as a complete mismatch, which also keeps the loop below
    // from indexing past b.
    if (a.width != b.width || a.height != b.height) return 1.0;
    std::size_t bad = 0;
    // Counts channel values rather than pixels, and a difference equal to the tolerance still
    // passes. One bad value in a picture of 2 pixels gives 1 / 6, about 0.17.
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        if (std::abs(int(a.rgb[i]) - int(b.rgb[i])) > tolerance) ++bad;
    // The check for an empty picture avoids dividing zero by zero, so two empty pictures count as
    // equal.
    return a.rgb.empty() ? 0.0 : double(bad) / double(a.rgb.size());
}

// Returns 0xRRGGBB, the same form that the colour functions of RegisterPicture use, so the two can
// be compared directly. x and y must lie inside the picture.
inline std::uint32_t PixelAt(const Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

} // namespace sheetkit
