// The renderer's context: made on the window, with the buffers, the vertex layout and the programs
// every batch and picture use; the renderer of each window; the rasterizer's thread count.
#include "platform/graphics/renderer/glrenderer.h"

#include "platform/graphics/fpuguard.h"
#include "platform/graphics/renderer/glinternal.h"
#include "platform/graphics/renderer/glshaders.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <sched.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace platform {

using namespace gldetail;

std::map<std::uint32_t, std::weak_ptr<GlRenderer>>& gldetail::Registry() {
    static std::map<std::uint32_t, std::weak_ptr<GlRenderer>> registry;
    return registry;
}

void ChooseSoftwareRasterizerThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) <= kSoftwareRasterizerThreads) return;
    setenv("LP_NUM_THREADS", std::to_string(kSoftwareRasterizerThreads).c_str(), 0);
}

GlRenderer::GlRenderer(void* window) : window_(window) {}

// With the trim threshold raised (Start), memory freed inside the heap stays resident: what loading
// and compiling left behind, and what the rasterizer freed. Every 8 pictures, when a megabyte or
// more of it is free, its whole pages are given back; outside the lock, so the presenting thread goes on.
void GlRenderer::GiveBackFreeHeap() {
    constexpr int kPresentsBetweenTrims = 8;
    constexpr std::size_t kFreeWorthTrimming = 1u << 20;
    if (++presentsSinceTrim_ < kPresentsBetweenTrims) return;
    presentsSinceTrim_ = 0;
    if (mallinfo2().fordblks >= kFreeWorthTrimming) malloc_trim(0);
}

std::shared_ptr<GlRenderer> GlRenderer::ForWindow(void* sdlWindow, HRESULT* error) {
    *error = DD_OK;
    if (!sdlWindow) {
        *error = DDERR_INVALIDPARAMS;
        return nullptr;
    }
    const std::uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(sdlWindow));
    auto& registry = Registry();
    if (auto it = registry.find(id); it != registry.end())
        if (auto alive = it->second.lock()) return alive;
    std::shared_ptr<GlRenderer> renderer(new GlRenderer(sdlWindow));
    renderer->windowId_ = id;
    if (!renderer->Start(error)) return nullptr;
    registry[id] = renderer;
    return renderer;
}

bool GlRenderer::Start(HRESULT* error) {
    FpuGuard fpu;
    GlSection gl(*this);
    // The rasterizer allocates and frees large blocks with every frame: keeping freed memory in the
    // heap spares the page faults of giving it back and taking it again, and the other threads the
    // interruptions that each return of memory costs them. Blocks of a megabyte or more (decoded
    // sounds, their lock copies, large pictures) come once: they are mapped and given back when freed.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(window_));
    if (!context_) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", SDL_GetError());
        *error = DDERR_GENERIC;
        return false;
    }
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
    SDL_GL_SetSwapInterval(0);
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "OpenGL 3.3 is needed, the context has %d.%d\n", epoxy_gl_version() / 10,
                     epoxy_gl_version() % 10);
        *error = DDERR_GENERIC;
        return false;
    }
    if (!ProgramFor(static_cast<std::uint32_t>(kModePretransformed) | kTexture)) {
        *error = DDERR_GENERIC;
        return false;
    }

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, diffuse)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(GpuVertex, record)));

    glGenBuffers(1, &recordBuffer_);
    glBindBuffer(GL_TEXTURE_BUFFER, recordBuffer_);
    glGenTextures(1, &recordTexture_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, recordTexture_);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, recordBuffer_);
    glActiveTexture(GL_TEXTURE0);
    presentProgram_ = Link("", kPresentVertexShader, kPresentFragmentShader);
    if (!presentProgram_) {
        *error = DDERR_GENERIC;
        return false;
    }
    presentSource_ = glGetUniformLocation(presentProgram_, "uSource");
    glUseProgram(presentProgram_);
    glUniform1i(glGetUniformLocation(presentProgram_, "uPicture"), 0);
    glGenVertexArrays(1, &presentVao_);
    glGenSamplers(1, &presentSampler_);
    glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    StartPresenter(); // without it the picture is shown from here
    return true;
}

GlRenderer::~GlRenderer() {
    FpuGuard fpu;
    StopPresenter();
    GlSection gl(*this);
    if (Current()) {
        for (auto& [variant, program] : programs_) glDeleteProgram(program.id);
        glDeleteProgram(presentProgram_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteVertexArrays(1, &presentVao_);
        glDeleteSamplers(1, &presentSampler_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteBuffers(1, &recordBuffer_);
        glDeleteTextures(1, &recordTexture_);
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(helperWindow_ ? helperWindow_ : window_), nullptr);
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (helperWindow_) SDL_DestroyWindow(static_cast<SDL_Window*>(helperWindow_));
    auto& registry = Registry();
    if (auto it = registry.find(windowId_); it != registry.end() && it->second.expired()) registry.erase(it);
}

bool GlRenderer::Current() {
    if (!context_ || SDL_GetWindowFromID(windowId_) != window_) return false;
    if (SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(helperWindow_ ? helperWindow_ : window_), context_);
    return true;
}

} // namespace platform
