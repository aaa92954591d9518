// The loose mesh loader: the input as "MODEL/101.sx" beside the executable, loaded as the game loads
// a model (a refused file falls back to the built-in model), then locked, optimised and drawn.
#include "display/geometry.h"
#include "display/sxmesh2.h"
#include "tests/fuzz/fuzzdisplay.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzkit::Setup();
    fuzzdisplay::Display();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TLumex* lumex = fuzzdisplay::Display().lumex.get();
    return fuzzkit::Run([&] {
        fuzzkit::WriteFile(fuzzkit::Scratch() + "MODEL/101.sx", {data, size});
        TSXMesh2 mesh(lumex);
        mesh.LoadModel(101, "MODEL");
        mesh.Lock();
        mesh.Unlock();
        mesh.Optimize();
        D3DMATRIX world{};
        world._11 = world._22 = world._33 = world._44 = 1;
        world._43 = 10;
        if (lumex->Device->BeginScene() == 0) {
            mesh.DrawSolid(world);
            mesh.DrawWireframe(world);
            lumex->Device->EndScene();
        }
    });
}
