// The display of the fuzz targets that load pictures and models: a 640x480 window set up as the
// game sets it, on Mesa's software renderer, made once for the whole run.
#pragma once
#include "display/lumex.h"
#include "display/setupdisplay.h"
#include "platform/win32/forms.h"
#include "sheets/bitmapcontroler.h"
#include "tests/fuzz/fuzzkit.h"

#include <dlfcn.h>

#include <memory>

// Blocks the system's graphics and window libraries keep for themselves, not ours. Their driver
// libraries stay loaded to the end, so that the leak checker can name them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX\n"
           "leak:libGL.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:kms_swrast_dri\n"
           "leak:libgbm\n"
           "leak:libglapi\n"
           "leak:libLLVM\n"
           "leak:libdbus\n"
           "leak:libSDL2\n"
           "leak:libX11\n"
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           "leak:dl_open_worker\n";
}

namespace fuzzdisplay {

struct tdisplay {
    std::unique_ptr<platform::TForm> form;
    std::unique_ptr<TLumex> lumex;
};

inline tdisplay& Display() {
    static tdisplay display = [] {
        for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgbm.so.1",
                                "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
        tdisplay d;
        platform::Application().Initialize();
        d.form = std::make_unique<platform::TForm>();
        d.form->SetClientSize(640, 480);
        d.lumex = std::make_unique<TLumex>(d.form.get());
        d.lumex->Use3D = true;
        d.lumex->SetAutoDisplayModeInitialize(false);
        d.lumex->VsyncAtWindowed = false;
        d.lumex->SetDebugOption(lxoHaltOnError); // as the game runs it
        TLumex* l = d.lumex.get();
        d.lumex->OnInit = [l](platform::TObject*, bool) { SetupDisplay(l, false, 16, 360, 480, 640, 480, 480); };
        d.form->DoCreate();
        if (!d.lumex->Device) std::abort();
        ScreenWidth = 640;
        ScreenHeight = 480;
        WorldMapWidth = 480;
        FieldWidth = 360;
        FieldHeight = 480;
        FieldCentreX = 180;
        FieldCentreY = 240;
        DrawOffset = {140, 0};
        return d;
    }();
    return display;
}

} // namespace fuzzdisplay
