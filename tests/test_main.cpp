// Test entry: every test runs headless (offscreen video on Mesa's software rasteriser with one
// thread, dummy audio, no message boxes), and the system's graphics driver libraries stay loaded to
// the end of the process, so that the leak checker can name (and skip) what they leave behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks inside the system's graphics and audio libraries, not ours.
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
           "leak:libfontconfig\n"
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           "leak:dl_open_worker\n"
           "leak:testing::internal::ThreadLocal\n";
}

// Thread-local blocks of libraries the system loads and unloads on its own are not scanned: the
// checker can fault on a block whose library is gone.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

// Present only in the sanitizer build.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("VALMORINE_HEADLESS", "1", 0);
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgbm.so.1",
                            "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Check for leaks now, while the driver's helper threads are idle, rather than at exit while
    // they are being torn down.
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    return result;
}
