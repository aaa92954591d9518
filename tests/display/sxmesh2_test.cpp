/*
 * Feeds byte images of small models to TSXMesh2 and checks what the mesh holds afterwards. A
 * ModelFile describes a model and can be spoiled (cut short, false counts, wrong magic); its bytes
 * go through StreamOf into LoadFromStream, or through a loose file or a registered resource into
 * LoadModel. ExpectHolds then compares the mesh with the description. Damaged data raises
 * EReadError and leaves the mesh as it was, while a wrong magic ends the process, so those cases
 * run as death tests. The MeshLoad tests share one display, the exe folder and the resource
 * registry, so the ones that register a resource remove it again.
 */
#include "display/sxmesh2.h"

#include "meshkit.h"
#include "platform/win32/exceptions.h"
#include "platform/win32/resources.h"
#include "platform/win32/streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace meshkit;

namespace {

// Puts prefix junk bytes before the model and leaves the position on the model's first byte. With
// prefix 37 a loader that rewinds to 0 would meet 0x5A instead of the magic.
std::unique_ptr<platform::TMemoryStream> StreamOf(const std::vector<std::uint8_t>& bytes, std::size_t prefix = 0) {
    auto made = std::make_unique<platform::TMemoryStream>();
    platform::TMemoryStream& s = *made;
    const std::vector<std::uint8_t> junk(prefix, 0x5A);
    if (prefix) s.WriteBuffer(junk.data(), static_cast<std::int64_t>(prefix));
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    s.SetPosition(static_cast<std::int64_t>(prefix));
    return made;
}

// Two triangles sharing the edge between vertices 1 and 2. It differs from Triangle() in both
// counts, so a check can tell which of the two models a mesh holds.
ModelFile Quad() {
    ModelFile m;
    m.vertices = {Vertex(-1, 1, 0, 0, 0, -1, 0xFF102030), Vertex(1, 1, 0, 0, 0, -1, 0xFF405060),
                  Vertex(-1, -1, 0, 0, 0, -1, 0xFF708090), Vertex(1, -1, 0, 0, 0, -1, 0xFFA0B0C0)};
    m.indices = {0, 1, 2, 2, 1, 3};
    return m;
}

// The model holds exactly these vertices and indices, read back through a lock of its buffer.
void ExpectHolds(TSXMesh2& mesh, const ModelFile& file) {
    // A fatal assertion here leaves only this helper; the calling test goes on. The counts must
    // match before the memcmp below, which reads as many bytes as the file's vertices take.
    ASSERT_EQ(mesh.VertexCount, file.vertices.size());
    ASSERT_EQ(mesh.IndexCount, file.indices.size());
    EXPECT_EQ(mesh.Indices, file.indices);
    EXPECT_EQ(mesh.Locked, 0);
    ASSERT_NE(mesh.VertexBuffer, nullptr);
    // Vertices is read only between Lock and Unlock, and the Locked checks on both sides show that
    // the pair balances. The comparison is byte for byte, so floats must match exactly.
    mesh.Lock();
    ASSERT_NE(mesh.Vertices, nullptr);
    EXPECT_EQ(std::memcmp(mesh.Vertices, file.vertices.data(), file.vertices.size() * sizeof(TSXVertex)), 0);
    mesh.Unlock();
    EXPECT_EQ(mesh.Locked, 0);
}

// One display for the whole suite: the vertex buffers need its Direct3D.
class MeshLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::SetExeFolder(Scratch());
        display = std::make_unique<Display<>>();
        display->Create();
    }
    static void TearDownTestSuite() {
        display.reset();
        platform::SetExeFolder("");
    }
    // Loose files win over resources, so a MODEL/101.sx left by an earlier test would be loaded in
    // place of the resource the next one registers.
    void SetUp() override {
        platform::SetExeFolder(Scratch());
        std::filesystem::remove_all(Scratch() + "MODEL");
    }
    // Valid only while the suite's display exists, so meshes built on it are locals that die
    // before TearDownTestSuite.
    static TLumex* Lumex() { return display->lumex; }
    static std::unique_ptr<Display<>> display;
};
std::unique_ptr<Display<>> MeshLoad::display;

// Registered bytes must outlive the registry entry.
const std::vector<std::uint8_t>& ResourceTriangle() {
    static const std::vector<std::uint8_t> bytes = Triangle().Bytes();
    return bytes;
}

} // namespace

TEST_F(MeshLoad, OneTriangleLoadsExactlyWhateverFillsTheUnreadHeader) {
    for (std::uint8_t filler : {std::uint8_t{0}, std::uint8_t{0xA5}, std::uint8_t{0xFF}}) {
        SCOPED_TRACE(int{filler});
        ModelFile file = Triangle();
        // The filler goes into header bytes the loader does not use; three different values must
        // all give the same model.
        file.filler = filler;
        TSXMesh2 mesh(Lumex());
        auto stream = StreamOf(file.Bytes());
        mesh.LoadFromStream(*stream);
        ExpectHolds(mesh, file);
        // The load must consume the data to its last byte, neither stopping early nor leaving a
        // tail.
        EXPECT_EQ(stream->Position(), stream->Size());
    }
}

TEST_F(MeshLoad, ReadsFromTheStreamPositionItIsGiven) {
    ModelFile file = Triangle();
    TSXMesh2 mesh(Lumex());
    auto stream = StreamOf(file.Bytes(), 37);
    mesh.LoadFromStream(*stream);
    ExpectHolds(mesh, file);
}

// Each case first loads a good triangle, then a spoiled quad into the same mesh. The load must
// throw and the triangle must survive, so the loader has to check everything before it replaces
// any member.
TEST_F(MeshLoad, ShortOrOutOfRangeDataIsRefusedAndTheModelKept) {
    struct Case {
        const char* name;
        ModelFile file;
        const char* says;
    };
    // A 256-byte header, 4 vertices of 40 bytes and 6 indices of 2 bytes make 428. Cutting at 427
    // leaves half of the last index. A claimed 5 vertices would need 200 bytes where only 172
    // follow the header, and 7 indices would need 14 where 12 remain.
    const long whole = static_cast<long>(Quad().Bytes().size());
    // Returns a fresh quad with one change applied, so every case differs from a valid model in a
    // single respect.
    auto with = [](auto change) {
        ModelFile m = Quad();
        change(m);
        return m;
    };
    const Case cases[] = {
        {"header cut before the counts", with([](ModelFile& m) { m.cut = 18; }), ""},
        {"header cut before the vertices", with([](ModelFile& m) { m.cut = 200; }), "bytes"},
        {"vertices cut", with([](ModelFile& m) { m.cut = 256 + 40 * 2 + 7; }), "bytes"},
        {"last index cut", with([whole](ModelFile& m) { m.cut = whole - 1; }), "bytes"},
        {"vertex count past the data", with([](ModelFile& m) { m.vertexCount = 5; }), "bytes"},
        {"index count past the data", with([](ModelFile& m) { m.indexCount = 7; }), "bytes"},
        {"index equal to the vertex count", with([](ModelFile& m) { m.indices[4] = 4; }), "index 4 is 4"},
        {"index far past the vertices", with([](ModelFile& m) { m.indices[5] = 65535; }), "index 5 is 65535"},
        {"indices but no vertices", with([](ModelFile& m) {
             // With no vertices even index 0 is out of range, so the check must not be skipped
             // when the vertex count is zero.
             m.vertices.clear();
             m.indices = {0, 0, 0};
         }),
         "index 0 is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSXMesh2 mesh(Lumex());
        auto good = StreamOf(Triangle().Bytes());
        mesh.LoadFromStream(*good);
        auto bad = StreamOf(c.file.Bytes());
        try {
            mesh.LoadFromStream(*bad);
            // Not fatal, so the check after the handler still shows what the mesh holds when a bad
            // model was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const platform::EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        ExpectHolds(mesh, Triangle());
    }
}

TEST_F(MeshLoad, ASecondModelReplacesBufferAndIndices) {
    TSXMesh2 mesh(Lumex());
    auto first = StreamOf(Triangle().Bytes());
    mesh.LoadFromStream(*first);
    mesh.Optimize(); // the game optimizes once after loading; a new load makes a new buffer
    auto second = StreamOf(Quad().Bytes());
    mesh.LoadFromStream(*second);
    ExpectHolds(mesh, Quad());
    // Going from six indices back to three shows that a smaller model leaves nothing of the larger
    // one behind.
    auto third = StreamOf(Triangle().Bytes());
    mesh.LoadFromStream(*third);
    ExpectHolds(mesh, Triangle());
    EXPECT_EQ(mesh.Indices.size(), 3u);
}

TEST_F(MeshLoad, AnEmptyModelLoadsAndDrawsNothing) {
    ModelFile empty;
    TSXMesh2 mesh(Lumex());
    auto stream = StreamOf(empty.Bytes());
    mesh.LoadFromStream(*stream);
    EXPECT_EQ(mesh.VertexCount, 0);
    EXPECT_EQ(mesh.IndexCount, 0);
    EXPECT_TRUE(mesh.Indices.empty());
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    mesh.DrawSolid(identity);
    mesh.DrawWireframe(identity);
    // Starts at 0, which is not D3DFILL_SOLID, so the check passes only if the call wrote the
    // state. DrawWireframe must leave the fill mode solid even when there is nothing to draw.
    platform::DWORD fill = 0;
    Lumex()->Device->GetRenderState(platform::D3DRENDERSTATE_FILLMODE, &fill);
    EXPECT_EQ(fill, platform::D3DFILL_SOLID);
}

// The triangle is the resource and the quad the loose file, so the model found tells which source
// LoadModel used. Id 101 of type MODEL means the file MODEL/101.sx, or else the resource named
// #101.
TEST_F(MeshLoad, LooseFileWinsOverTheResource) {
    platform::RegisterResource("MODEL", "#101", ResourceTriangle().data(), ResourceTriangle().size());
    {
        TSXMesh2 mesh(Lumex());
        mesh.LoadModel(101, "MODEL");
        ExpectHolds(mesh, Triangle());
    }
    WriteBytes(Scratch() + "MODEL/101.sx", Quad().Bytes());
    {
        TSXMesh2 mesh(Lumex());
        mesh.LoadModel(101, "MODEL");
        ExpectHolds(mesh, Quad());
    }
    // The folder keeps its case: "model/101.sx" is another file.
    std::filesystem::remove_all(Scratch() + "MODEL");
    WriteBytes(Scratch() + "model/101.sx", Quad().Bytes());
    {
        TSXMesh2 mesh(Lumex());
        mesh.LoadModel(101, "MODEL");
        ExpectHolds(mesh, Triangle());
    }
    // SetUp clears only MODEL, so the lowercase folder has to go here.
    std::filesystem::remove_all(Scratch() + "model");
    platform::UnregisterResource("MODEL", "#101");
}

TEST_F(MeshLoad, ABadLooseFileIsRefusedOnStderrAndTheResourceLoaded) {
    platform::RegisterResource("MODEL", "#101", ResourceTriangle().data(), ResourceTriangle().size());
    ModelFile truncated = Quad();
    // Byte 300 lies 4 bytes into the second vertex: 256 for the header plus 40 for the first makes
    // 296.
    truncated.cut = 300;
    ModelFile outOfRange = Quad();
    // The quad has vertices 0 to 3, so 9 is out of range although the file has its full length.
    outOfRange.indices[2] = 9;
    for (const ModelFile& file : {truncated, outOfRange}) {
        WriteBytes(Scratch() + "MODEL/101.sx", file.Bytes());
        TSXMesh2 mesh(Lumex());
        ::testing::internal::CaptureStderr();
        mesh.LoadModel(101, "MODEL");
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(Scratch() + "MODEL/101.sx: model refused"), std::string::npos) << err;
        EXPECT_NE(err.find("MODEL #101 is used"), std::string::npos) << err;
        ExpectHolds(mesh, Triangle());
    }
    platform::UnregisterResource("MODEL", "#101");
}

TEST_F(MeshLoad, NoFileAndNoResourceRaisesTheReadError) {
    TSXMesh2 mesh(Lumex());
    EXPECT_THROW(mesh.LoadModel(909, "MODEL"), platform::EReadError);
    // A failed first load leaves the mesh as constructed, without buffer or vertices.
    EXPECT_EQ(mesh.VertexBuffer, nullptr);
    EXPECT_EQ(mesh.VertexCount, 0);
    // A missing file given by name loads nothing.
    mesh.LoadFromFile(Scratch() + "nothing.sx");
    EXPECT_EQ(mesh.VertexBuffer, nullptr);
}

// ---- the wrong magic ends the program ----

class MeshMagicDeathTest : public ::testing::TestWithParam<const char*> {
protected:
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork of a process that may have threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(MeshMagicDeathTest, FromAStream) {
    ModelFile file = Triangle();
    // The explicit length keeps NUL bytes inside the magic, where a plain conversion would stop at
    // the first. Every parameter must therefore hold at least 16 characters.
    file.magic = std::string(GetParam(), 16);
    EXPECT_EXIT(
        {
            TSXMesh2 mesh(nullptr);
            auto stream = StreamOf(file.Bytes());
            mesh.LoadFromStream(*stream);
        },
        ::testing::ExitedWithCode(1), "mesh stream: not a model in the simplified mesh format \\(wrong magic\\)");
}

TEST_P(MeshMagicDeathTest, FromALooseFileWithoutFallingBack) {
    ModelFile file = Triangle();
    file.magic = std::string(GetParam(), 16);
    // The file and the resource are set up inside the statement, so they exist in the child that
    // loads them. The resource is a valid model: exiting anyway shows that a wrong magic, unlike
    // truncated data, does not fall back to it.
    EXPECT_EXIT(
        {
            platform::SetExeFolder(Scratch());
            WriteBytes(Scratch() + "MODEL/102.sx", file.Bytes());
            platform::RegisterResource("MODEL", "#102", ResourceTriangle().data(), ResourceTriangle().size());
            TSXMesh2 mesh(nullptr);
            mesh.LoadModel(102, "MODEL");
        },
        ::testing::ExitedWithCode(1), "MODEL/102.sx: not a model in the simplified mesh format \\(wrong magic\\)");
}

// The variants change a digit, the case of the first letter, the padding and the first byte, so
// the comparison has to cover all 16 bytes, trailing ones included.
INSTANTIATE_TEST_SUITE_P(Magics, MeshMagicDeathTest,
                         ::testing::Values("Simplified_X01  ", "simplified_X00  ", "Simplified_X00\0\0",
                                           "Simplified_X00 \0", "Simplified_X00 !", "\0implified_X00  "));

TEST(MeshMagic, TheRightMagicWithoutADevicePassesTheCheck) {
    // No Direct3D: the counts are read and the model stays empty, the program goes on.
    TSXMesh2 mesh(nullptr);
    // The triangle's count shows up as the 3 in the expected message, while VertexCount stays 0
    // because no buffer was made.
    auto stream = StreamOf(Triangle().Bytes());
    ::testing::internal::CaptureStderr();
    mesh.LoadFromStream(*stream);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(mesh.VertexBuffer, nullptr);
    EXPECT_EQ(mesh.VertexCount, 0);
    EXPECT_NE(err.find("vertex buffer of 3 vertices cannot be made"), std::string::npos) << err;
}
