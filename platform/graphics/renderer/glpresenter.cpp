// Showing the picture: the presenting thread with its own context on the window, the jobs handed to
// it, the draw that puts a picture in the window, and what the window shows.
#include "platform/graphics/renderer/glrenderer.h"

#include "platform/graphics/fpuguard.h"
#include "platform/graphics/renderer/glinternal.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <limits>

namespace platform {

using namespace gldetail;

// Works out where the picture goes in the window, then either hands the draw to the presenting
// thread or, when none runs, draws and swaps here. It returns without showing anything when the
// context cannot be used, the target has no framebuffer or the source rectangle is empty.
void GlRenderer::Present(SurfaceCore& target, const RECT& source) {
    GiveBackFreeHeap();
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    Flush();
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (sw <= 0 || sh <= 0) return;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    int ow = dw, oh = dh;
    // Cross-multiplying compares the two aspect ratios without division, in 64 bits so that the
    // products cannot overflow. A 640x480 source in a 1920x1080 window gives 921600 >= 691200, so
    // the height is filled, ow becomes 640 * 1080 / 480 = 1440, and ox leaves a bar of 240 pixels
    // on each side.
    if (static_cast<long long>(dw) * sh >= static_cast<long long>(dh) * sw) ow = static_cast<int>(static_cast<long long>(sw) * dh / sh);
    else oh = static_cast<int>(static_cast<long long>(sh) * dw / sw);
    const int ox = (dw - ow) / 2, oy = (dh - oh) / 2;
    const float tw = static_cast<float>(target.width), th = static_cast<float>(target.height);
    PresentJob job;
    job.texture = target.colour;
    // Texture coordinates are fractions of the whole target, not of the source rectangle: a right
    // edge of 320 in a target 640 wide becomes 0.5.
    job.source[0] = static_cast<float>(source.left) / tw;
    job.source[1] = static_cast<float>(source.top) / th;
    job.source[2] = static_cast<float>(source.right) / tw;
    job.source[3] = static_cast<float>(source.bottom) / th;
    job.viewport[0] = ox;
    job.viewport[1] = oy;
    job.viewport[2] = ow;
    job.viewport[3] = oh;
    job.bars = ow < dw || oh < dh;
    // Only an unscaled picture maps texel to pixel, so only then is unfiltered sampling used.
    job.nearest = ow == sw && oh == sh;
    sentTriangles_ = 0;
    sentPixels_ = 0;
    sentBatches_ = 0;
    if (presenter_.joinable()) {
        // There is a single job slot, so the previous job has to be taken and sent before this one
        // overwrites it.
        AwaitPresenter();
        // The picture's last draws are sent, with a fence after them, before the thread is asked
        // to show it.
        job.drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        PostJob(std::move(job));
        return;
    }
    BindDrawFramebuffer(0);
    DrawPicture(job, presentVao_);
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

// Draws the picture over the viewport, its top row at the top of the window. Drawn rather than
// blitted: a draw that samples the picture does not wait for it to be finished.
void GlRenderer::DrawPicture(const PresentJob& job, unsigned vao) {
    // State left by the batches would otherwise apply here: the scissor test and the colour mask
    // limit glClear as well as the draw, so both are reset before the bars are cleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (job.bars) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(job.viewport[0], job.viewport[1], job.viewport[2], job.viewport[3]);
    glUseProgram(presentProgram_);
    glUniform4f(presentSource_, job.source[0], job.source[1], job.source[2], job.source[3]);
    const GLint filter = job.nearest ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(presentSampler_, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(presentSampler_, GL_TEXTURE_MAG_FILTER, filter);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, job.texture);
    glBindSampler(0, presentSampler_);
    // Vertex array objects are not shared between contexts, so each caller passes one made in its
    // own context.
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // A bound sampler overrides the texture's own filter and wrap settings, so unit 0 is released
    // for later draws.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool GlRenderer::StartPresenter() {
    auto* window = static_cast<SDL_Window*>(window_);
    SDL_Window* helper = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!helper) return false;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext shared = SDL_GL_CreateContext(window); // current here on the window for now
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating the shared context made it current on this thread, and a context can be current on
    // one thread only. Moving the main context to the hidden window frees both the new context and
    // the visible window for the presenting thread.
    if (!shared || SDL_GL_MakeCurrent(helper, context_) != 0) {
        if (shared) SDL_GL_DeleteContext(shared);
        SDL_GL_MakeCurrent(window, context_);
        SDL_DestroyWindow(helper);
        return false;
    }
    helperWindow_ = helper;
    presentContext_ = shared;
    boundFramebuffer_ = -1;
    glFlush(); // the objects made so far are seen by the other context
    // Start still holds glMutex_ here, so the new thread waits at its first lock until Start has
    // finished its GL work.
    presenter_ = std::thread(&GlRenderer::PresenterLoop, this);
    return true;
}

// Does nothing when no thread runs, so the destructor may call it again after WindowClosing. A job
// still pending is carried out before the thread ends.
void GlRenderer::StopPresenter() {
    if (!presenter_.joinable()) return;
    {
        std::lock_guard lock(presentMutex_);
        presenterStop_ = true;
    }
    presentSignal_.notify_all();
    // The loop needs glMutex_ to finish, so joining while holding it would deadlock.
    WithoutGl([this] { presenter_.join(); });
    presenterStop_ = false;
    jobPending_ = false;
    if (presentContext_) SDL_GL_DeleteContext(presentContext_);
    presentContext_ = nullptr;
}

// Overwrites the slot without looking at it, so callers wait with AwaitPresenter first.
void GlRenderer::PostJob(PresentJob job) {
    {
        std::lock_guard lock(presentMutex_);
        job_ = std::move(job);
        jobPending_ = true;
    }
    presentSignal_.notify_all();
}

// Returns once the job is marked done, which happens before the window swap. If the caller held
// glMutex_, taking it back also waits for that swap to end.
void GlRenderer::AwaitPresenter() {
    if (!presenter_.joinable()) return;
    WithoutGl([this] {
        std::unique_lock lock(presentMutex_);
        presentSignal_.wait(lock, [this] { return !jobPending_; });
    });
}

// Asks without waiting; false can also mean that the swap is still running.
bool GlRenderer::PresenterBusy() {
    if (!presenter_.joinable()) return false;
    std::lock_guard lock(presentMutex_);
    return jobPending_;
}

void GlRenderer::PresenterLoop() {
    FpuGuard fpu;
    auto* window = static_cast<SDL_Window*>(window_);
    // Locks the mutex directly because glDepth_ counts the main thread's nesting alone.
    std::unique_lock gl(glMutex_);
    const bool current = SDL_GL_MakeCurrent(window, presentContext_) == 0;
    unsigned vao = 0;
    if (current) {
        SDL_GL_SetSwapInterval(0);
        glGenVertexArrays(1, &vao);
    }
    gl.unlock();
    for (;;) {
        PresentJob job;
        {
            std::unique_lock lock(presentMutex_);
            presentSignal_.wait(lock, [this] { return jobPending_ || presenterStop_; });
            // The pending job is tested before the stop flag, so a job posted before the stop
            // still runs.
            if (!jobPending_) break;
            job = job_;
        }
        if (job.drawn && current) {
            // Waited for without the lock: the main thread goes on meanwhile.
            glClientWaitSync(static_cast<GLsync>(job.drawn), 0, std::numeric_limits<GLuint64>::max());
            glDeleteSync(static_cast<GLsync>(job.drawn));
        }
        gl.lock();
        const bool picture = current && !job.task;
        if (current && job.task) job.task();
        if (picture) {
            DrawPicture(job, vao); // binding the picture also waits until every draw sent before it is done
            glFlush();
        }
        {
            std::lock_guard lock(presentMutex_);
            // Cleared even when the context could not be made current, or AwaitPresenter would
            // never return.
            jobPending_ = false;
        }
        presentSignal_.notify_all();
        // Sent: the main thread goes on with its next frame; its next GL call waits for the window.
        if (picture) SDL_GL_SwapWindow(window);
        gl.unlock();
    }
    gl.lock();
    if (current) {
        glDeleteVertexArrays(1, &vao);
        // The context is released on this thread so that StopPresenter can delete it after the
        // join.
        SDL_GL_MakeCurrent(window, nullptr);
    }
}

std::vector<std::uint32_t> GlRenderer::WindowPicture(int* width, int* height) {
    FpuGuard fpu;
    GlSection gl(*this);
    std::vector<std::uint32_t> pixels;
    *width = *height = 0;
    if (!Current()) return pixels;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    if (dw <= 0 || dh <= 0) return pixels;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(dw) * dh);
    auto read = [&] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // This format and type pack each pixel into one 32-bit value, 0xAARRGGBB.
        glReadPixels(0, 0, dw, dh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    };
    if (presenter_.joinable()) {
        AwaitPresenter();
        PresentJob job;
        // The window's framebuffer belongs to the context current on it, which is the presenting
        // thread's, so the read runs there. The task refers to locals of this function, and the
        // second wait keeps them alive until it has run.
        job.task = read;
        PostJob(std::move(job));
        AwaitPresenter();
    } else {
        Flush();
        read();
    }
    pixels.resize(rows.size());
    // GL returns the bottom row first, so the rows are turned over: with dh = 480, output row 0
    // comes from row 479.
    for (int y = 0; y < dh; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * dw,
                    rows.data() + static_cast<std::size_t>(dh - 1 - y) * dw, static_cast<std::size_t>(dw) * 4);
    *width = dw;
    *height = dh;
    return pixels;
}

void GlRenderer::WindowClosing(void* sdlWindow) {
    if (!sdlWindow) return;
    auto& registry = Registry();
    // The lookup needs the window's id, so the window must still exist when this is called.
    const auto it = registry.find(SDL_GetWindowID(static_cast<SDL_Window*>(sdlWindow)));
    if (it == registry.end()) return;
    if (auto renderer = it->second.lock()) {
        FpuGuard fpu;
        renderer->StopPresenter();
    }
}

} // namespace platform
