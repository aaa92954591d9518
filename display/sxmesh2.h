// One model in the simplified mesh format: its vertices in a Direct3D vertex buffer, its triangle
// indices in a word array, drawn as an indexed triangle list, solid or as wireframe.
//
// Data: a 16-byte magic "Simplified_X00  ", the vertex count V and index count I (16 bits each),
// vertices at offset 256 (40 bytes each: position, normal, diffuse, specular, u, v), then I indices.
#pragma once
#include "platform/graphics/d3d.h"
#include "platform/win32/streams.h"

#include <cstdint>
#include <string>
#include <vector>

class TLumex;

// The vertex of the format, 40 bytes (flexible vertex format $1D2).
struct TSXVertex {
    float X, Y, Z;
    float NX, NY, NZ;
    std::uint32_t Diffuse;
    std::uint32_t Specular;
    float TU, TV;
};
static_assert(sizeof(TSXVertex) == 40);

class TSXMesh2 {
public:
    explicit TSXMesh2(TLumex* owner);
    ~TSXMesh2();
    TSXMesh2(const TSXMesh2&) = delete;
    TSXMesh2& operator=(const TSXMesh2&) = delete;

    // The file ExeFolder + type + "/" + n + ".sx" when it exists and is sound, else resource "#n" of
    // the type. A loose file that cannot be used is reported on stderr and the resource is loaded.
    void LoadModel(std::int32_t n, const std::string& typeName);
    // Nothing when the file does not exist; stream errors reach the caller.
    void LoadFromFile(const std::string& fileName);
    // Reads one model from the stream's position. A wrong magic ends the program; data that is
    // short or indexes past its vertices raises EReadError and leaves the model as it was.
    void LoadFromStream(platform::TStream& stream);
    // Stores both counts and makes a new vertex buffer; when none can be made the model is empty.
    void CreateVertexBuffer(std::uint16_t vertexCount, std::uint16_t indexCount);
    void Lock();
    void Unlock();
    void Optimize();
    void DrawSolid(const D3DMATRIX& world);
    void DrawWireframe(const D3DMATRIX& world);

    TLumex* Owner;
    platform::IDirect3DVertexBuffer7* VertexBuffer = nullptr;
    std::uint16_t IndexCount = 0;
    std::uint16_t VertexCount = 0;
    std::vector<std::uint16_t> Indices;
    std::uint8_t Locked = 0;
    void* Vertices = nullptr; // while locked

private:
    void Draw(const D3DMATRIX& world, bool wireframe);
    void ReleaseBuffer();
    std::string source_;          // what is being read, for messages
    std::size_t lockedSize_ = 0; // bytes the lock gave
};
