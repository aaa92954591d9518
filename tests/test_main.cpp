// Test entry: keeps the system's graphics driver libraries loaded to the end of the process,
// so that the leak checker can name (and the suppressions can skip) what they leave behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libgbm.so.1",
                            "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                            "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"})
        dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
