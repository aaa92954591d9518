/*
 * Loads a mesh of vertices and 16-bit triangle indices and draws it, solid or as wireframe.
 * LoadModel prefers a file on disk and falls back to the built-in resource; both end in
 * LoadFromStream, which checks the data, makes a new vertex buffer, copies the vertices in under a
 * lock and keeps the indices in ordinary memory. The loaders leave a name in source_ for the next
 * LoadFromStream to use in its messages. Where no vertex buffer can be made or filled, the model
 * becomes empty and its draws show nothing.
 */
#include "display/sxmesh2.h"

#include "display/lumex.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/files.h"
#include "platform/win32/resources.h"
#include "support/windowsex.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

using namespace platform;

namespace {

// 16 characters with the two trailing spaces, which count in the comparison; the file holds no
// terminator behind them.
constexpr char kMagic[] = "Simplified_X00  ";
constexpr std::int64_t kMagicSize = 16;
constexpr std::int64_t kHeaderSize = 256;
constexpr std::int64_t kVertexSize = sizeof(TSXVertex);
// The largest model the counts can describe; nothing past it is ever read.
constexpr std::int64_t kMaxModelBytes = kHeaderSize + 65535 * kVertexSize + 65535 * 2;

// Extended precision, round to nearest, all exceptions masked; SSE likewise.
void ResetFloatUnit() {
    const std::uint16_t control = 0x037F;
    const std::uint32_t mxcsr = 0x1F80;
    __asm__ volatile("fldcw %0" : : "m"(control));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// The first bytes of a file (at most a whole model), as a memory stream at position 0.
void ReadHead(const std::string& fileName, TMemoryStream& into) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw EInOutError("cannot open " + fileName + ": " + std::strerror(errno), errno);
    std::vector<char> bytes(static_cast<std::size_t>(kMaxModelBytes));
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A model shorter than the buffer ends the read at end of file, which is the normal case.
    // gcount tells how much arrived, and only bad() means a real read error.
    const std::int64_t got = file.gcount();
    if (file.bad()) throw EInOutError("cannot read " + fileName, EIO);
    into.SetSize(0);
    into.WriteBuffer(bytes.data(), got);
    into.SetPosition(0);
}

std::uint16_t Word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

TSXMesh2::TSXMesh2(TLumex* owner) : Owner(owner) {}

TSXMesh2::~TSXMesh2() { ReleaseBuffer(); }

// Unlocks before releasing. The counts and Indices stay as they were, so a caller that leaves the
// model without a buffer must clear them itself.
void TSXMesh2::ReleaseBuffer() {
    if (!VertexBuffer) return;
    if (Locked) VertexBuffer->Unlock();
    Locked = 0;
    Vertices = nullptr;
    VertexBuffer->Release();
    VertexBuffer = nullptr;
}

// For type "ship" and n = 3 the file is ship/3.sx under ExeFolder(). A file that is cut short or
// has a bad index raises an exception and the resource takes its place; a wrong magic goes to Halt
// instead and does not fall back.
void TSXMesh2::LoadModel(std::int32_t n, const std::string& typeName) {
    const std::string fileName = ExeFolder() + typeName + "/" + std::to_string(n) + ".sx";
    if (FileExists(fileName)) {
        try {
            LoadFromFile(fileName);
            return;
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s: model refused (%s); the built-in model %s %s is used\n", fileName.c_str(),
                         e.what(), typeName.c_str(), ResourceName(n).c_str());
        }
    }
    TMemoryStream stream;
    LoadResourceToStream(stream, n, typeName);
    stream.SetPosition(0);
    source_ = "resource " + typeName + " " + ResourceName(n);
    LoadFromStream(stream);
}

void TSXMesh2::LoadFromFile(const std::string& fileName) {
    if (!FileExists(fileName)) return;
    TMemoryStream stream;
    ReadHead(fileName, stream);
    // Set only after the read has succeeded, so a failed read leaves no name behind for a later
    // stream.
    source_ = fileName;
    LoadFromStream(stream);
}

void TSXMesh2::LoadFromStream(TStream& stream) {
    const std::string source = source_.empty() ? std::string("mesh stream") : source_;
    // Cleared at once, so that a later direct call does not report this source's name.
    source_.clear();
    // Offsets count from here, so a model may also begin in the middle of a stream.
    const std::int64_t start = stream.Position();

    std::uint8_t head[kMagicSize + 4];
    stream.ReadBuffer(head, kMagicSize);
    // The magic as a string that ends at its first zero byte, never past its 16 bytes.
    const std::size_t magicLength = strnlen(reinterpret_cast<const char*>(head), kMagicSize);
    if (std::string(reinterpret_cast<const char*>(head), magicLength) != kMagic)
        Halt(1, source + ": not a model in the simplified mesh format (wrong magic)");
    stream.ReadBuffer(head + kMagicSize, 4);
    const std::uint16_t vertexCount = Word(head + 16);
    const std::uint16_t indexCount = Word(head + 18);

    // Everything is checked before the model changes.
    const std::int64_t vertexBytes = std::int64_t{vertexCount} * kVertexSize;
    const std::int64_t indexBytes = std::int64_t{indexCount} * 2;
    const std::int64_t present = stream.Size() - start;
    if (present < kHeaderSize + vertexBytes + indexBytes) {
        throw EReadError(source + ": " + std::to_string(vertexCount) + " vertices and " +
                         std::to_string(indexCount) + " indices need " +
                         std::to_string(kHeaderSize + vertexBytes + indexBytes) + " bytes, " +
                         std::to_string(present) + " are present");
    }
    // The vertices begin at byte 256 of the model, whatever lies between the counts and there.
    stream.SetPosition(start + kHeaderSize);
    std::vector<std::uint8_t> vertices(static_cast<std::size_t>(vertexBytes));
    if (vertexBytes > 0) stream.ReadBuffer(vertices.data(), vertexBytes);
    std::vector<std::uint8_t> rawIndices(static_cast<std::size_t>(indexBytes));
    if (indexBytes > 0) stream.ReadBuffer(rawIndices.data(), indexBytes);
    std::vector<std::uint16_t> indices(indexCount);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = Word(rawIndices.data() + 2 * i);
        // With 4 vertices the indices 0 to 3 pass and 4 is refused. Draw hands the indices to
        // Direct3D without another check, so this must stay ahead of the buffer's creation.
        if (indices[i] >= vertexCount) {
            throw EReadError(source + ": index " + std::to_string(i) + " is " + std::to_string(indices[i]) +
                             ", past the " + std::to_string(vertexCount) + " vertices");
        }
    }

    CreateVertexBuffer(vertexCount, indexCount);
    // CreateVertexBuffer has already emptied the model in this case.
    if (!VertexBuffer) return;
    bool filled = true;
    if (vertexBytes > 0) {
        Lock();
        // Lock reports failure only by leaving Vertices null. The size is compared too, so the
        // copy cannot run past the locked memory.
        filled = Vertices != nullptr && lockedSize_ >= vertices.size();
        if (filled) std::memcpy(Vertices, vertices.data(), vertices.size());
        Unlock();
    }
    if (!filled) {
        std::fprintf(stderr, "%s: the vertex buffer cannot be locked; the model stays empty\n", source.c_str());
        ReleaseBuffer();
        VertexCount = 0;
        IndexCount = 0;
        Indices.clear();
        return;
    }
    // Until here the indices are the zeros from CreateVertexBuffer; the real ones go in once the
    // vertices are in place.
    Indices = std::move(indices);
}

// Discards the old buffer and indices. On success the vertices still have to be written and the
// indices are all 0; on failure both counts are 0 and Indices is empty.
void TSXMesh2::CreateVertexBuffer(std::uint16_t vertexCount, std::uint16_t indexCount) {
    VertexCount = vertexCount;
    IndexCount = indexCount;
    ReleaseBuffer();
    if (Owner && Owner->Direct3D) {
        D3DVERTEXBUFFERDESC desc;
        desc.dwCaps = Owner->DeviceKind == 0 ? 0 : D3DVBCAPS_SYSTEMMEMORY;
        desc.dwFVF = D3DFVF_MESHVERTEX;
        desc.dwNumVertices = vertexCount;
        IDirect3DVertexBuffer7* buffer = nullptr;
        if (Owner->Direct3D->CreateVertexBuffer(&desc, &buffer, 0) == D3D_OK) VertexBuffer = buffer;
    }
    if (!VertexBuffer) {
        // Nothing to hold the vertices: an empty model, which draws nothing.
        if (vertexCount > 0) std::fprintf(stderr, "a vertex buffer of %u vertices cannot be made\n", vertexCount);
        VertexCount = 0;
        IndexCount = 0;
        Indices.clear();
        return;
    }
    Indices.assign(indexCount, 0);
}

// Locks do not nest: a second Lock does nothing, and the first Unlock ends the lock and makes
// Vertices null.
void TSXMesh2::Lock() {
    if (!VertexBuffer || Locked) return;
    void* data = nullptr;
    DWORD size = 0;
    if (VertexBuffer->Lock(DDLOCK_WAIT, &data, &size) == D3D_OK && data) {
        Vertices = data;
        lockedSize_ = size;
        Locked = 1;
    }
}

void TSXMesh2::Unlock() {
    if (!VertexBuffer || !Locked) return;
    VertexBuffer->Unlock();
    Locked = 0;
    Vertices = nullptr;
    lockedSize_ = 0;
}

// Direct3D 7 does not let an optimized buffer be locked again, so this belongs after the vertices
// are written. Loading another model makes a new buffer.
void TSXMesh2::Optimize() {
    if (VertexBuffer && Owner && Owner->Device) VertexBuffer->Optimize(Owner->Device, 0);
}

void TSXMesh2::DrawSolid(const D3DMATRIX& world) { Draw(world, false); }

void TSXMesh2::DrawWireframe(const D3DMATRIX& world) { Draw(world, true); }

// The world matrix stays set on the device after the draw, also when the model is empty.
void TSXMesh2::Draw(const D3DMATRIX& world, bool wireframe) {
    IDirect3DDevice7* device = Owner ? Owner->Device : nullptr;
    if (!device) return;
    D3DMATRIX matrix = world;
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &matrix);
    if (wireframe) device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    ResetFloatUnit();
    if (VertexBuffer && VertexCount > 0 && IndexCount > 0)
        device->DrawIndexedPrimitiveVB(D3DPT_TRIANGLELIST, VertexBuffer, 0, VertexCount, Indices.data(), IndexCount,
                                       0);
    // Returns to solid, the mode SetupDisplay chose, and not to whatever was set before the call.
    if (wireframe) device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID);
}
