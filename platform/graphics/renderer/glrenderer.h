// The OpenGL 3.3 renderer behind the Direct3D device and the blits into the back buffer.
// Draws are collected in issue order into batches that share one state and one texture, and sent
// when the state changes or someone needs the picture (a lock, a blit from it, a clear, a present).
// One shader does the fixed-function work: row-vector transforms, viewport, one directional light,
// material, texture stage 0, colour key, linear fog by eye depth, flat or Gouraud colour.
// The context and its objects are made in glrenderer.cpp; the shader variants are in glshaders.cpp,
// the batches and their state in glbatch.cpp, textures, framebuffers and read-back in glsurfaces.cpp,
// and the presenting thread in glpresenter.cpp.
#pragma once
#include "platform/graphics/ddraw.h"
#include "platform/graphics/renderer/glbatch.h"
#include "platform/graphics/surfacecore.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Rasterizer threads that Mesa's software renderer runs when the user has not chosen a number
// (LP_NUM_THREADS, read by that renderer alone). One draws the game's 640x480 picture well inside a
// frame, beside the thread that makes the next; more cost processor time and wait for one another.
constexpr int kSoftwareRasterizerThreads = 1;

// Sets LP_NUM_THREADS to kSoftwareRasterizerThreads when it is unset and this process may run on
// more processors than that; the user's own setting is kept. Before the first OpenGL window.
void ChooseSoftwareRasterizerThreads();

class GlRenderer : public std::enable_shared_from_this<GlRenderer> {
public:
    // The renderer of a window (an SDL_Window*), made with its GL context on first use.
    static std::shared_ptr<GlRenderer> ForWindow(void* sdlWindow, HRESULT* error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Render targets: a framebuffer with a colour texture (cleared to black) and the Z buffer's depth.
    void MakeTarget(SurfaceCore& target);
    void AttachDepth(SurfaceCore& target);
    // Lock and Unlock of a render target: the picture into pixels (in the target's format) and back.
    void ReadBack(SurfaceCore& target);
    void WriteBack(SurfaceCore& target);
    void Forget(SurfaceCore& surface);
    // The pixels of a surface that gave them up after its upload, read back from the copy.
    void RestorePixels(SurfaceCore& surface);

    // Unscaled copy of the source block (sx, sy, w, h) to (dx, dy); the block lies inside both.
    void Blit(const std::shared_ptr<SurfaceCore>& target, int dx, int dy, const std::shared_ptr<SurfaceCore>& source,
              int sx, int sy, int w, int h, bool keyed);
    // Fills the rectangle (already clipped to the viewport) with a colour and/or a depth.
    void Clear(SurfaceCore& target, const RECT& rect, bool colour, std::uint32_t argb, bool depth, float z);

    // One draw: Begin makes the batch ready (flushing the one before when it differs), AddRecord
    // stores a draw record and answers its index, Append adds vertices and indices into them.
    void Begin(const std::shared_ptr<SurfaceCore>& target, const DrawState& state,
               const std::shared_ptr<SurfaceCore>& texture);
    std::uint32_t AddRecord(const float* record);
    void Append(const GpuVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices,
                std::size_t indexCount);
    void Flush();
    // Sends the batch when it reads or writes the surface (before the surface's pixels change).
    void FlushIfUses(const SurfaceCore& surface);

    // Shows the source rectangle of the target in the window, scaled with its aspect kept.
    void Present(SurfaceCore& target, const RECT& source);
    // What the window shows (rows from the top, 0xAARRGGBB), as wide and high as its drawable; for
    // tests, with a window whose picture stays after it is shown (the headless one).
    std::vector<std::uint32_t> WindowPicture(int* width, int* height);
    // Before the window goes: the presenting thread lets go of it.
    static void WindowClosing(void* sdlWindow);

private:
    // glrenderer.cpp: the context.
    explicit GlRenderer(void* window);
    bool Start(HRESULT* error);
    bool Current();
    // glinternal.h: Mesa's software driver, when a texture is bound or a buffer written, looks
    // through the work every context has queued, while the thread of that context may be changing
    // it: so the two threads never call GL at once. The main thread holds glMutex_ through each call
    // of its own (nested calls once) and lets go of it only to wait for the presenting thread.
    class GlSection;
    template <class F> void WithoutGl(F&& wait);

    // glshaders.cpp.
    struct Program {
        unsigned id = 0;
        int uniforms[40] = {};
    };
    // The shader variant for a batch, compiled on first use; null when it does not build.
    const Program* ProgramFor(std::uint32_t variant);

    // glbatch.cpp.
    void ApplyState(const DrawState& state, SurfaceCore& target, const Program& program, bool textured);
    void StartRasterizing();
    int CutKeyedQuad(const GpuVertex* vertices, const std::uint32_t* indices, GpuVertex* out) const;

    // glsurfaces.cpp.
    void Upload(SurfaceCore& surface);
    void UploadBlackened(SurfaceCore& surface);
    // After the first upload of a picture: its pixels go when the copy in convert_ gives each of them back.
    void DropPixels(SurfaceCore& surface, unsigned copy, bool blackened);
    // The texture a batch samples, uploaded when its pixels changed.
    unsigned TextureFor(const DrawState& state, SurfaceCore& texture, bool fromSnapshot);
    void TakeSnapshot(SurfaceCore& target);
    void MarkDrawn(SurfaceCore& target, const RECT& rect);
    void BindDrawFramebuffer(unsigned framebuffer);

    // glpresenter.cpp: presenting on a thread of its own, with a second context that shares the
    // pictures: showing a picture waits until it is drawn, and that wait then holds up only that
    // thread. The main context draws on a hidden window of its own meanwhile. Until the thread has
    // sent its draw of the picture, nothing more may be sent to the rasterizer from here (it draws in
    // the order sent).
    bool StartPresenter();
    void StopPresenter();
    void PresenterLoop();
    // Hands the thread a job; the last one is sent (AwaitPresenter) before.
    struct PresentJob;
    void PostJob(PresentJob job);
    void AwaitPresenter();
    bool PresenterBusy();
    void DrawPicture(const PresentJob& job, unsigned vao);

    void* window_;
    std::uint32_t windowId_ = 0;
    void* context_ = nullptr;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, recordBuffer_ = 0, recordTexture_ = 0;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0, recordCapacity_ = 0;
    std::map<std::uint32_t, Program> programs_;
    unsigned presentProgram_ = 0, presentVao_ = 0, presentSampler_ = 0;
    int presentSource_ = -1;

    struct Batch {
        std::shared_ptr<SurfaceCore> target, texture;
        bool fromSnapshot = false;
        DrawState state{};
        bool open = false;
        std::vector<GpuVertex> vertices;
        std::vector<std::uint32_t> indices;
        std::vector<float> records;
        double pixels = 0; // screen-space draws: the area their rectangles cover
        bool oneColour = true; // every triangle with one diffuse colour at its three corners
    } batch_;
    std::vector<std::uint32_t> convert_;
    // Work sent since the rasterizer was last told to start: once there is enough, it starts on it
    // while the next draws are still being collected, rather than all at once when the picture is needed.
    std::size_t sentTriangles_ = 0;
    double sentPixels_ = 0;
    int sentBatches_ = 0;
    // Pictures shown since the heap's free pages were last given back.
    int presentsSinceTrim_ = 0;
    void GiveBackFreeHeap();

    void* helperWindow_ = nullptr;
    void* presentContext_ = nullptr;
    std::thread presenter_;
    std::mutex glMutex_;
    int glDepth_ = 0;
    std::mutex presentMutex_;
    std::condition_variable presentSignal_;
    struct PresentJob {
        unsigned texture = 0;
        float source[4] = {};
        int viewport[4] = {};
        bool bars = false, nearest = true;
        void* drawn = nullptr; // a fence after the picture's draws (a GLsync)
        std::function<void()> task; // run there in place of showing a picture
    } job_;
    bool jobPending_ = false, presenterStop_ = false;
    long boundFramebuffer_ = -1;
};

} // namespace platform
