/*
 * Keeps one process-wide table of addresses looked up by name in a loaded library. BindGraphicsDll
 * fills it through the current loader, GraphicsDllEntry reads it with a cast, and
 * UnbindGraphicsDll empties it; a static object unbinds at exit if that was not done earlier. A
 * different loader has to be set before binding, since load, lookup and release all go through
 * whichever is current.
 */
#include "sheets/graphicsdll.h"

#include "support/ulw.h"

// The order must match tgraphicsentry: a name's position here is the index by which its address is
// fetched.
const std::array<const char*, kGraphicsEntryCount> kGraphicsEntryNames = {
    "drawlinewithframe", "drawline", "drawpointwithframe", "drawpoint", "create24", "create32", "overlay2",
    "loadpngmemory", "drawtextwithframe", "drawtext", "blt", "drawrect", "fillrect", "selectpen", "deselectpen",
    "selectbrush", "deselectbrush", "selectfont", "deselectfont", "hdc", "width", "height", "overlay",
    "rectangle", "destroy", "setrgn", "create", "copy", "pixels", "allclear", "_rgn", "valid", "destroyall",
    "configure", "getversion", "replace", "unpreloadpngfile", "preloadpngfile", "loadpngfile", "loadjpegfile",
    "savebmpfile", "loadpngfileforalpha", "getpnginfo", "setlayeredmode",
};

namespace {

// No code is ever loaded by name on this platform.
void* LoadNothing(const char*) { return nullptr; }
void* NoEntry(void*, const char*) { return nullptr; }
void FreeNothing(void*) {}
const tlibraryloader kNoLibraries = {LoadNothing, NoEntry, FreeNothing};

const tlibraryloader* loader = &kNoLibraries;
tgraphicsdll state;

// Defined after the state, so destroyed before it, while the table can still be read.
struct tfinalization {
    ~tfinalization() {
        if (state.Bound) UnbindGraphicsDll();
    }
} finalization;

} // namespace

const tgraphicsdll& GraphicsDll() { return state; }

// Only the pointer is kept, so the caller's table must outlive its use, including the unbinding at
// exit.
void SetGraphicsDllLoader(const tlibraryloader* l) { loader = l ? l : &kNoLibraries; }

void BindGraphicsDll(const std::string& fileName) {
    state.Handle = loader->Load(fileName.c_str());
    if (!state.Handle) {
        state.Bound = false;
        return;
    }
    state.Bound = true;
    for (int i = 0; i < kGraphicsEntryCount; ++i) state.Entries[i] = loader->Entry(state.Handle, kGraphicsEntryNames[i]);
    // A name the library lacks leaves a null entry, hence the test before the call.
    if (auto set = GraphicsDllEntry<tsetlayeredmodeproc>(tgraphicsentry::setlayeredmode))
        set(LayeredWindowAvailable() ? 1u : 0u);
}

void UnbindGraphicsDll() {
    if (!state.Bound) return;
    // Has to run before the release, because its code lies in the library.
    if (auto destroyall = GraphicsDllEntry<tdestroyallproc>(tgraphicsentry::destroyall)) destroyall();
    loader->Free(state.Handle);
    state.Bound = false;
    // The released library's addresses are no longer callable.
    state.Entries.fill(nullptr);
}
