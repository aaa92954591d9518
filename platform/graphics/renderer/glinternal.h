// What the renderer's files share and the rest of the tree does not see: the lock around the main
// thread's GL calls, and the renderer of each window.
#pragma once
#include "platform/graphics/renderer/glrenderer.h"

#include <cstdint>
#include <map>
#include <memory>

namespace platform {

class GlRenderer::GlSection {
public:
    explicit GlSection(GlRenderer& renderer) : renderer_(renderer) {
        if (renderer_.glDepth_++ == 0) renderer_.glMutex_.lock();
    }
    ~GlSection() {
        if (--renderer_.glDepth_ == 0) renderer_.glMutex_.unlock();
    }
    GlSection(const GlSection&) = delete;
    GlSection& operator=(const GlSection&) = delete;

private:
    GlRenderer& renderer_;
};

template <class F> void GlRenderer::WithoutGl(F&& wait) {
    const bool held = glDepth_ > 0;
    if (held) glMutex_.unlock();
    wait();
    if (held) glMutex_.lock();
}

namespace gldetail {

// The renderer of each window, by the window's id.
std::map<std::uint32_t, std::weak_ptr<GlRenderer>>& Registry();

} // namespace gldetail

} // namespace platform
