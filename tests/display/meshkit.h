// Shared pieces of the mesh and display set-up tests: model files built in memory, a scratch
// executable folder, and a form whose display component runs the game's display set-up.
#pragma once
#include "display/lumex.h"
#include "display/setupdisplay.h"
#include "display/sxmesh2.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace meshkit {

// The eighth member is the same 0xFF000000 for each vertex made here; the diffuse colour defaults
// to opaque white and the texture coordinates to 0.
inline TSXVertex Vertex(float x, float y, float z, float nx, float ny, float nz, std::uint32_t diffuse = 0xFFFFFFFF,
                        float u = 0, float v = 0) {
    return TSXVertex{x, y, z, nx, ny, nz, diffuse, 0xFF000000u, u, v};
}

// A model file: the magic, the counts (the real ones unless given), filler in bytes 20..255,
// the vertices and indices; cut to `cut` bytes when that is not negative.
struct ModelFile {
    // Sixteen characters with the two trailing spaces, which fills the magic field exactly.
    std::string magic = "Simplified_X00  ";
    std::vector<TSXVertex> vertices;
    std::vector<std::uint16_t> indices;
    // A negative count means "use the size of the vector". Any other value goes into the header as
    // it is, so a test can make the header disagree with the data behind it.
    int vertexCount = -1, indexCount = -1;
    std::uint8_t filler = 0;
    long cut = -1;

    std::vector<std::uint8_t> Bytes() const {
        // The header takes 256 bytes and the vertices follow at once. Triangle() comes to 256 + 3
        // * 40 + 3 * 2 = 382 bytes.
        std::vector<std::uint8_t> b(256, filler);
        // Clearing the field first pads a magic shorter than 16 characters with zeros instead of
        // the filler.
        std::memset(b.data(), 0, 16);
        std::memcpy(b.data(), magic.data(), std::min<std::size_t>(magic.size(), 16));
        // The counts are 16 bits wide in the file, so a larger number would be reduced modulo
        // 65536.
        const auto v = static_cast<std::uint16_t>(vertexCount < 0 ? vertices.size() : vertexCount);
        const auto i = static_cast<std::uint16_t>(indexCount < 0 ? indices.size() : indexCount);
        // Low byte first: 300 vertices, 0x012C, are stored as 2C 01.
        b[16] = static_cast<std::uint8_t>(v);
        b[17] = static_cast<std::uint8_t>(v >> 8);
        b[18] = static_cast<std::uint8_t>(i);
        b[19] = static_cast<std::uint8_t>(i >> 8);
        for (const TSXVertex& x : vertices) {
            // The file holds the vertices as they lie in memory, so the layout of TSXVertex is
            // also the file layout.
            const auto* p = reinterpret_cast<const std::uint8_t*>(&x);
            b.insert(b.end(), p, p + sizeof x);
        }
        for (std::uint16_t x : indices) {
            b.push_back(static_cast<std::uint8_t>(x));
            b.push_back(static_cast<std::uint8_t>(x >> 8));
        }
        // The cut comes last, after the counts are written, so the header still promises the full
        // data. A cut at or beyond the end changes nothing.
        if (cut >= 0 && static_cast<std::size_t>(cut) < b.size()) b.resize(static_cast<std::size_t>(cut));
        return b;
    }
};

// Each corner has its own position, colour and texture coordinates, so a swapped or shifted vertex
// shows in a byte comparison.
inline ModelFile Triangle() {
    ModelFile m;
    m.vertices = {Vertex(0, 1, 0, 0, 0, -1, 0xFFFF0000, 0.5f, 0), Vertex(1, -1, 0, 0, 0, -1, 0xFF00FF00, 1, 1),
                  Vertex(-1, -1, 0, 0, 0, -1, 0xFF0000FF, 0, 1)};
    m.indices = {0, 1, 2};
    return m;
}

// A scratch folder per process, removed when the process ends.
inline std::string Scratch() {
    struct Folder {
        std::string path;
        Folder() {
            auto dir = std::filesystem::temp_directory_path() / ("mesh_test_" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            path = dir.string() + "/";
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 640x480 form whose display component calls SetupDisplay from its OnInit, as the game does.
// T may be a subclass of TLumex that a test needs.
template <class T = TLumex>
class Display {
public:
    // The constructor only prepares the form and the component; a test can still change fields of
    // `lumex` before Create() starts the set-up.
    explicit Display(bool fullScreen = false, int bitDepth = -1, int side = 480) {
        platform::Application().Initialize();
        form = std::make_unique<platform::TForm>();
        form->SetClientSize(640, 480);
        auto made = std::make_unique<T>(form.get());
        lumex = made.get();
        lumex->Use3D = true;
        lumex->SetAutoDisplayModeInitialize(false);
        lumex->VsyncAtWindowed = false;
        // The handler captures `this`, so the object must stay where it was built. Its destructor
        // and its unique_ptr members rule out implicit moves and copies.
        lumex->OnInit = [this, fullScreen, bitDepth, side](platform::TObject*, bool) {
            SetupDisplay(lumex, fullScreen, bitDepth, 360, 480, 640, 480, side);
        };
        owned = std::move(made);
    }
    void Create() { form->DoCreate(); }
    // The component goes first, because it was constructed with a pointer to the form.
    ~Display() {
        owned.reset();
        form.reset();
    }
    std::unique_ptr<platform::TForm> form;
    std::unique_ptr<T> owned;
    // Points to the object held by `owned` and does not own it.
    T* lumex = nullptr;
};

} // namespace meshkit
