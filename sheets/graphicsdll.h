// Run-time binding of the external graphics library. This platform has no such library: the
// loader finds nothing, so nothing is bound and no entry point is ever called.
#pragma once
#include <array>
#include <cstdint>
#include <string>

// The entry points, in the order they are looked up.
enum class tgraphicsentry : int {
    drawlinewithframe, drawline, drawpointwithframe, drawpoint, create24, create32, overlay2, loadpngmemory,
    drawtextwithframe, drawtext, blt, drawrect, fillrect, selectpen, deselectpen, selectbrush, deselectbrush,
    selectfont, deselectfont, hdc, width, height, overlay, rectangle, destroy, setrgn, create, copy, pixels,
    allclear, _rgn, valid, destroyall, configure, getversion, replace, unpreloadpngfile, preloadpngfile,
    loadpngfile, loadjpegfile, savebmpfile, loadpngfileforalpha, getpnginfo, setlayeredmode,
};
constexpr int kGraphicsEntryCount = 44;
extern const std::array<const char*, kGraphicsEntryCount> kGraphicsEntryNames;

// Signatures of the entry points the program calls (C calling convention).
using tsetlayeredmodeproc = void (*)(std::uint32_t layered); // the flag in the low byte
using tdestroyallproc = void (*)();
using tloadpngfileproc = void (*)(std::int32_t slot, const char* fileName, std::int32_t, std::int32_t);
using tslotsizeproc = std::int32_t (*)(std::int32_t slot); // width, height
using tdestroyproc = void (*)(std::int32_t slot);
using tdrawrectproc = void (*)(std::int32_t target, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2, std::int32_t colour, std::int32_t alpha);

struct tgraphicsdll {
    void* Handle = nullptr;
    bool Bound = false;
    std::array<void*, kGraphicsEntryCount> Entries{}; // nil where the library lacks the name
};
const tgraphicsdll& GraphicsDll();

template <class F>
F GraphicsDllEntry(tgraphicsentry e) {
    return reinterpret_cast<F>(GraphicsDll().Entries[static_cast<int>(e)]);
}

// Loads the library and binds every entry point; a library that cannot be loaded is no error.
void BindGraphicsDll(const std::string& fileName);
// Calls destroyall and releases one load; nothing when not bound.
void UnbindGraphicsDll();

// How a library is loaded. The default finds none; tests put a library of their own in its place.
struct tlibraryloader {
    void* (*Load)(const char* fileName);
    void* (*Entry)(void* handle, const char* name);
    void (*Free)(void* handle);
};
// nullptr restores the default.
void SetGraphicsDllLoader(const tlibraryloader* loader);
