/*
 * Collects draws into batches, issues them through OpenGL into surfaces held as textures with
 * framebuffers, and shows a finished surface in the SDL window. Begin, AddRecord and Append, or
 * Blit by itself, gather geometry in batch_ as long as target, texture and state stay the same;
 * Flush then picks a shader variant, streams the buffers and issues one draw. Surface pixels are
 * uploaded late, in TextureFor, and a surface that is itself drawn into is sampled through a
 * snapshot copy. Present hands the picture to a second thread whose context shares these objects,
 * or draws and swaps by itself when that thread is not running. glMutex_ covers the GL work of
 * both threads, while presentMutex_ guards the single job slot between them.
 */
#include "platform/glrenderer.h"

#include "platform/d3d.h"
#include "platform/fpuguard.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace platform {

namespace {

// One shader source, compiled per combination of the switches below, so that the software
// rasterizer runs only what a batch needs: MODE 0 pre-transformed, 1 untransformed, 2 blit;
// LIGHTING, TEXTURE, KEY, FOG, FLAT.
//
// Screen positions sit on D3D's pixel centres (integer positions), nudged so that no pixel centre
// lies on an integer edge: left and top edges are then in and right and bottom edges out, as D3D's
// fill rule has it. Pre-transformed textured triangles are the exception: they are placed on GL's
// centres (half a pixel further right and down), so a sprite at its own size is sampled texel for
// texel both with the half-texel shift of the sprite draws and without it; for the axis-aligned
// integer rectangles the 2D drawing makes, both rules cover the same pixels. Point sampling, WRAP.
// AFFINE batches (one rhw per triangle) interpolate without the perspective divide: the same values.
const char* kVertexShader = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec2 aUV;
layout(location = 4) in uint aRecord;
uniform vec2 uTarget;
uniform float uNudge;
uniform vec4 uViewport;
uniform mat4 uProj;
uniform samplerBuffer uRecords;
uniform int uLightOn;
uniform vec3 uLightDir;
uniform vec3 uLightDiffuse;
uniform vec3 uLightAmbient;
uniform vec3 uAmbient;
#if AFFINE
#define VARYING noperspective out
#else
#define VARYING out
#endif
#if FLAT
flat out vec4 vFlatColor;
#else
VARYING vec4 vColor;
#endif
#if TEXTURE || MODE == 2
VARYING vec2 vUV;
#endif
#if FOG
VARYING float vDepth;
#endif
void main() {
    vec4 colour;
    float depth;
#if TEXTURE || MODE == 2
    vUV = aUV;
#endif
#if MODE == 2
    gl_Position = vec4(aPos.x * 2.0 / uTarget.x - 1.0, aPos.y * 2.0 / uTarget.y - 1.0, 0.0, 1.0);
    colour = vec4(1.0);
    depth = 0.0;
#elif MODE == 0
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 s = aPos.xy + uNudge;
    gl_Position = vec4((s.x * 2.0 / uTarget.x - 1.0) * w, (s.y * 2.0 / uTarget.y - 1.0) * w,
                       (2.0 * aPos.z - 1.0) * w, w);
    colour = aDiffuse;
    depth = w;
#else
    int b = int(aRecord) * 11;
    vec4 e = aPos.x * texelFetch(uRecords, b) + aPos.y * texelFetch(uRecords, b + 1) +
             aPos.z * texelFetch(uRecords, b + 2) + texelFetch(uRecords, b + 3);
    vec4 c = uProj * e;
    vec2 centre = uViewport.xy + uViewport.zw * 0.5 + uNudge;
    gl_Position = vec4((centre.x * 2.0 / uTarget.x - 1.0) * c.w + c.x * uViewport.z / uTarget.x,
                       (centre.y * 2.0 / uTarget.y - 1.0) * c.w - c.y * uViewport.w / uTarget.y,
                       2.0 * c.z - c.w, c.w);
    depth = c.w;
    vec4 flags = texelFetch(uRecords, b + 10);
#if LIGHTING
    vec4 diffuse = flags.x > 0.5 ? aDiffuse : texelFetch(uRecords, b + 7);
    vec3 n = aNormal.x * texelFetch(uRecords, b + 4).xyz + aNormal.y * texelFetch(uRecords, b + 5).xyz +
             aNormal.z * texelFetch(uRecords, b + 6).xyz;
    vec3 ambient = texelFetch(uRecords, b + 8).rgb;
    vec3 col = texelFetch(uRecords, b + 9).rgb + ambient * uAmbient;
    if (uLightOn != 0)
        col += ambient * uLightAmbient + diffuse.rgb * uLightDiffuse * max(dot(n, uLightDir), 0.0);
    colour = vec4(clamp(col, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));
#else
    colour = flags.x > 0.5 ? aDiffuse : vec4(1.0);
#endif
#endif
#if FLAT
    vFlatColor = colour;
#else
    vColor = colour;
#endif
#if FOG
    vDepth = depth;
#endif
}
)";

// A keyed texel is discarded before colour, fog or blending see it. With KEY 2 the 8-bit channel
// is shifted down to the key's own width: at shift 3 the values 248 to 255 all become 31 and match
// a key of 31. Fog runs linearly: with a range of 100 to 300, depth 150 keeps (300 - 150) / 200 =
// 0.75 of the colour; if the end is not beyond the start, it becomes a hard step at the end.
const char* kFragmentShader = R"(
#if AFFINE
#define VARYING noperspective in
#else
#define VARYING in
#endif
#if FLAT
flat in vec4 vFlatColor;
#else
VARYING vec4 vColor;
#endif
#if TEXTURE || MODE == 2
VARYING vec2 vUV;
#endif
#if FOG
VARYING float vDepth;
#endif
uniform sampler2D uTexture;
uniform ivec3 uKey;
uniform ivec3 uKeyShift;
uniform vec3 uKeyColour;
uniform vec2 uFogRange;
uniform vec3 uFogColor;
out vec4 oColor;
// A texel uploaded from pixels holds exactly the widened key; the picture of a render target is
// cut to its own format first.
#if KEY == 2
bool Keyed(vec3 c) { return (ivec3(floor(c * 255.0 + 0.5)) >> uKeyShift) == uKey; }
#else
bool Keyed(vec3 c) { return all(lessThan(abs(c - uKeyColour), vec3(0.5 / 255.0))); }
#endif
// What stage 0 makes of the texel and the diffuse colour, as chosen by COLOR and ALPHA.
#define STAGE(k) ((k) == 1 ? t : (k) == 2 ? t * d : (k) == 3 ? d * d : (k) == 4 ? t * t : d)
void main() {
#if MODE == 2
    vec4 t = texelFetch(uTexture, ivec2(floor(vUV)), 0);
#if KEY
    if (Keyed(t.rgb)) discard;
#endif
    oColor = vec4(t.rgb, 1.0);
#else
#if FLAT
    vec4 d = vFlatColor;
#else
    vec4 d = vColor;
#endif
    vec4 c = d;
#if TEXTURE
    vec4 t = texture(uTexture, vUV);
#if KEY
    if (Keyed(t.rgb)) discard;
#endif
    c.rgb = STAGE(COLOR).rgb;
    c.a = STAGE(ALPHA).a;
#endif
#if FOG
    float f = uFogRange.y > uFogRange.x ? clamp((uFogRange.y - vDepth) / (uFogRange.y - uFogRange.x), 0.0, 1.0)
                                        : (vDepth < uFogRange.y ? 1.0 : 0.0);
    c.rgb = mix(uFogColor, c.rgb, f);
#endif
    oColor = c;
#endif
}
)";

// Present: the source rectangle of the back buffer (texture coordinates: left, top, right, bottom)
// drawn over the viewport, its top row at the top of the window.
const char* kPresentVertexShader = R"(
uniform vec4 uSource;
out vec2 vUV;
void main() {
    vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);
    vUV = vec2(mix(uSource.x, uSource.z, corner.x), mix(uSource.w, uSource.y, corner.y));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPresentFragmentShader = R"(
uniform sampler2D uPicture;
in vec2 vUV;
out vec4 oColor;
// The texel as it is: the rasterizer's fast path for a copy that forces alpha to 1 swaps red and blue.
void main() { oColor = texture(uPicture, vUV); }
)";

// The order must match the enum below, since ProgramFor stores the location of name i at index i
// and ApplyState looks it up by the enum value. A name missing from one list would shift the ones
// after it onto the wrong uniforms.
const char* kUniformNames[] = {"uTarget",     "uNudge",     "uViewport",   "uProj",   "uRecords",
                               "uLightOn",    "uLightDir",  "uLightDiffuse", "uLightAmbient", "uAmbient",
                               "uTexture",    "uKey",       "uKeyShift",   "uFogRange",   "uFogColor",  "uKeyColour"};
enum {
    uTarget, uNudge, uViewport, uProj, uRecords, uLightOn, uLightDir, uLightDiffuse, uLightAmbient, uAmbient,
    uTexture, uKey, uKeyShift, uFogRange, uFogColor, uKeyColour, uCount
};
static_assert(uCount <= 40);

// Which variant of the shader a batch needs; a textured one also holds the stage's colour and
// alpha choice (StageChoice) from kColourShift and kAlphaShift on.
enum : std::uint32_t { kLighting = 4, kTexture = 8, kKey = 16, kFog = 32, kFlat = 64, kAffine = 128, kKeyCut = 256 };
// The low two bits of a variant are MODE, the flags take bits 2 to 8, and the two stage codes take
// three bits each from bits 9 and 12. Texel times diffuse for both colour and alpha in mode 0
// gives 8 + (2 << 9) + (2 << 12) = 9224.
constexpr int kColourShift = 9, kAlphaShift = 12;

// Texture stage 0 reduced to what it yields: 0 diffuse, 1 texel, 2 texel * diffuse,
// 3 diffuse * diffuse, 4 texel * texel (the codes of STAGE in the fragment shader).
std::uint32_t StageChoice(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    // An argument other than exactly D3DTA_TEXTURE counts as the diffuse colour, so modulating
    // texture with diffuse gives 2 in either order, and an operation not listed here falls back to
    // plain diffuse.
    const bool t1 = arg1 == D3DTA_TEXTURE, t2 = arg2 == D3DTA_TEXTURE;
    switch (op) {
    case D3DTOP_SELECTARG1: return t1 ? 1 : 0;
    case D3DTOP_SELECTARG2: return t2 ? 1 : 0;
    case D3DTOP_MODULATE: return t1 && t2 ? 4 : t1 || t2 ? 2 : 3;
    default: return 0;
    }
}

// The surface's pixels as 0xAARRGGBB texels.
void Convert(const SurfaceCore& surface, std::vector<std::uint32_t>& to) {
    // The result is packed without gaps, width texels to a row, whereas the surface's rows lie
    // pitch bytes apart; the uploads rely on that packing.
    to.resize(static_cast<std::size_t>(surface.width) * surface.height);
    const int bytes = LayoutOf(surface.kind).bytes;
    for (int y = 0; y < surface.height; ++y) {
        const std::uint8_t* row = surface.pixels.data() + static_cast<std::ptrdiff_t>(y) * surface.pitch;
        std::uint32_t* out = to.data() + static_cast<std::size_t>(y) * surface.width;
        if (surface.kind == PixelKind::ARGB8888) {
            std::memcpy(out, row, static_cast<std::size_t>(surface.width) * 4);
        } else if (surface.kind == PixelKind::XRGB8888) {
            std::memcpy(out, row, static_cast<std::size_t>(surface.width) * 4);
            // The fourth byte of this format carries no alpha, so it is forced to opaque before a
            // stage or blend can use it.
            for (int x = 0; x < surface.width; ++x) out[x] |= 0xFF000000u;
        } else {
            for (int x = 0; x < surface.width; ++x) out[x] = ToArgb(surface.kind, ReadPixel(row + x * bytes, bytes));
        }
    }
}

// Whether a keyed draw may sample key-coloured texels as transparent black instead of testing the
// key per pixel: the stage then makes (0, 0, 0, 0) of them, which the blend adds as nothing, and
// neither fog nor a Z write would show them.
bool KeyAsBlack(const DrawState& s) {
    // Codes 1, 2 and 4 have the texel as a factor, so a zero texel gives zero; codes 0 and 3 use
    // the diffuse colour alone and would still paint the keyed area.
    auto zero = [](std::uint32_t choice) { return choice == 1 || choice == 2 || choice == 4; };
    // The destination factor must come out as 1 for a source of (0, 0, 0, 0): ONE does, and so
    // does INVSRCALPHA, as 1 - 0. Fog would mix its own colour into the black, and a depth write
    // would let unseen texels hide later draws. Blits are left out because they force alpha to 1
    // and do not blend.
    return s.keyOn && s.mode != kModeBlit && s.blend && !s.fogOn && !(s.zEnable && s.zWrite) &&
           (s.dstBlend == D3DBLEND_ONE || s.dstBlend == D3DBLEND_INVSRCALPHA) &&
           zero(StageChoice(s.colorOp, s.colorArg1, s.colorArg2)) &&
           zero(StageChoice(s.alphaOp, s.alphaArg1, s.alphaArg2));
}

// Half a pixel less a little: from an integer position to just inside D3D's pixel centre.
constexpr float kCentreNudge = 0.5f - 1.0f / 256.0f;

// How much sent work makes the rasterizer start on it (see StartRasterizing).
constexpr std::size_t kStartTriangles = 2048;
// One screen-space draw over 640 x 480 counts 307200 pixels and passes this limit of 262144 by
// itself; smaller draws add up in sentPixels_ until they do.
constexpr double kStartPixels = 256.0 * 1024.0;

// Weak pointers let a window's renderer be found again without keeping it alive; its destructor
// takes the expired entry out.
std::map<std::uint32_t, std::weak_ptr<GlRenderer>>& Registry() {
    static std::map<std::uint32_t, std::weak_ptr<GlRenderer>> registry;
    return registry;
}

// A factor not listed here acts as ONE.
GLenum BlendFactor(std::uint32_t d3d) {
    switch (d3d) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
    }
}

GLenum DepthFunc(std::uint32_t d3d) {
    switch (d3d) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    case D3DCMP_ALWAYS: return GL_ALWAYS;
    default: return GL_LEQUAL;
    }
}

// The version line has to come first in GLSL and the switches must precede the code that tests
// them, hence the three parts in this order. On failure the log goes to stderr and 0 is returned,
// with the shader object already deleted.
unsigned Compile(GLenum kind, const std::string& defines, const char* source) {
    const unsigned shader = glCreateShader(kind);
    const char* parts[] = {"#version 330 core\n", defines.c_str(), source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A program of the two shaders, or 0 when they do not build.
unsigned Link(const std::string& defines, const char* vertexSource, const char* fragmentSource) {
    // Both shaders are compiled before either result is checked, so that one attempt prints the
    // errors of both.
    const unsigned vs = Compile(GL_VERTEX_SHADER, defines, vertexSource);
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const unsigned id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // A shader attached to a program is merely marked by this call and goes away together with the
    // program, so nothing else has to remember it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader program: %s\n", log);
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

// Writes a batch into a buffer, which only grows: the draws read it when they are issued, so it
// is free again at once.
void Stream(GLenum target, unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    // Growth at least doubles the buffer: from a capacity of 1000, a batch of 1200 bytes makes it
    // 2000 and one of 5000 makes it 5000. The element array binding belongs to the bound vertex
    // array, so vao_ must be bound before indices are streamed.
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Right and bottom edges are exclusive: rectangles spanning 0 to 10 and 10 to 20 touch but do not
// overlap.
bool Overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An empty box is replaced, not widened. Otherwise a cleared box of zeros united with one from
// (100, 100) to (120, 120) would stretch from the origin and mark far too much as drawn.
void Unite(RECT& into, const RECT& r) {
    if (into.right <= into.left || into.bottom <= into.top) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Leaves the new texture bound, with undefined contents until the caller fills it. The wrap mode
// stays at GL's default of repeating, which the batches' texture coordinates rely on. Sizes below
// 1 are raised to 1.
unsigned MakeTexture(int width, int height) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Unsized, so that the storage takes the byte order of the pixels (B, G, R, A): the rasterizer's
    // fast path, which copies the picture into the window, works on that order only.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, std::max(1, width), std::max(1, height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    return texture;
}

} // namespace

// Stores the key in two forms: channel values in the surface's own bit widths for the KEY 2 test
// on snapshots, and the widened colour for the test on uploaded texels. With a 5-6-5 layout, key
// 0xF81F gives 31, 0 and 31 with shifts of 3, 2 and 3.
void SetKey(DrawState& state, PixelKind kind, std::uint32_t key) {
    const PixelLayout& l = LayoutOf(kind);
    state.keyOn = 1;
    state.keyR = (key & l.r) >> l.rshift;
    state.keyG = (key & l.g) >> l.gshift;
    state.keyB = (key & l.b) >> l.bshift;
    state.keyShiftR = static_cast<std::uint32_t>(8 - l.rbits);
    state.keyShiftG = static_cast<std::uint32_t>(8 - l.gbits);
    state.keyShiftB = static_cast<std::uint32_t>(8 - l.bbits);
    const std::uint32_t argb = ToArgb(kind, key);
    state.keyColour[0] = static_cast<float>(argb >> 16 & 0xFF) / 255.0f;
    state.keyColour[1] = static_cast<float>(argb >> 8 & 0xFF) / 255.0f;
    state.keyColour[2] = static_cast<float>(argb & 0xFF) / 255.0f;
}

// Sets Mesa's thread count for its software rasterizer, which has to happen before a GL context is
// created to take effect. A value already in the environment stays. The affinity mask counts the
// processors this process may run on, which can be fewer than the machine has.
void ChooseSoftwareRasterizerThreads() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) <= kSoftwareRasterizerThreads) return;
    setenv("LP_NUM_THREADS", std::to_string(kSoftwareRasterizerThreads).c_str(), 0);
}

// A surface with GL objects holds a share of its renderer, so the renderer outlives it and can
// still delete those objects here.
SurfaceCore::~SurfaceCore() {
    if (renderer) renderer->Forget(*this);
}

// Lets methods that take the lock call one another: the outermost section locks glMutex_ and inner
// ones merely count. glDepth_ is changed outside the mutex, so sections belong to one thread;
// PresenterLoop locks glMutex_ directly instead.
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

// Gives glMutex_ up during a wait for the presenter thread, which needs that mutex to finish its
// job; holding on to it would leave both waiting for each other. One unlock suffices at any
// nesting depth, since the outermost section locked just once.
template <class F> void GlRenderer::WithoutGl(F&& wait) {
    const bool held = glDepth_ > 0;
    if (held) glMutex_.unlock();
    wait();
    if (held) glMutex_.lock();
}

GlRenderer::GlRenderer(void* window) : window_(window) {}

// Returns the living renderer of this window, found by its SDL window id, or starts a new one. On
// failure the result is null and *error tells why: a null window gives DDERR_INVALIDPARAMS, a
// failed start whatever Start has set.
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
    // Entered after a successful start, so that a half-built renderer cannot be found by a later
    // call.
    registry[id] = renderer;
    return renderer;
}

// Stops at the first failure and returns false with the error set; the destructor then releases
// what was made up to that point. The presenter thread comes last because its context must see the
// finished programs and samplers.
bool GlRenderer::Start(HRESULT* error) {
    FpuGuard fpu;
    GlSection gl(*this);
    // The rasterizer allocates and frees large blocks with every frame: keeping freed memory in the
    // heap spares the page faults of giving it back and taking it again, and the other threads the
    // interruptions that each return of memory costs them.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Blocks below 32 MiB now come from the heap instead of a mapping of their own, which would go
    // back to the system with each free and defeat the trim threshold set above.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    context_ = SDL_GL_CreateContext(static_cast<SDL_Window*>(window_));
    if (!context_) {
        std::fprintf(stderr, "no OpenGL 3.3 context: %s\n", SDL_GetError());
        *error = DDERR_GENERIC;
        return false;
    }
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
    // Swaps do not wait for the display's refresh. The presenter holds glMutex_ while it swaps, so
    // a waiting swap would also stall the drawing thread.
    SDL_GL_SetSwapInterval(0);
    if (epoxy_gl_version() < 33) {
        std::fprintf(stderr, "OpenGL 3.3 is needed, the context has %d.%d\n", epoxy_gl_version() / 10,
                     epoxy_gl_version() % 10);
        *error = DDERR_GENERIC;
        return false;
    }
    // Builds one variant as a trial, so that a driver that cannot compile the shaders fails here;
    // in Flush a failed program just means the batch is not drawn.
    if (!ProgramFor(static_cast<std::uint32_t>(kModePretransformed) | kTexture)) {
        *error = DDERR_GENERIC;
        return false;
    }

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Bound while vao_ is current, because the vertex array records the index buffer, along with
    // the attribute layout set below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, nx)));
    glEnableVertexAttribArray(2);
    // A diffuse colour of 0xFF102030 lies in little-endian memory as 30 20 10 FF. GL_BGRA puts
    // these bytes back in order, so the shader sees 0x10 as red, and normalizing scales them to
    // 0..1.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, diffuse)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, u)));
    glEnableVertexAttribArray(4);
    // The integer form of the call keeps the record number a whole number; the plain form would
    // convert it to float, which does not fit the shader's uint input.
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, stride, reinterpret_cast<void*>(offsetof(GpuVertex, record)));

    glGenBuffers(1, &recordBuffer_);
    glBindBuffer(GL_TEXTURE_BUFFER, recordBuffer_);
    glGenTextures(1, &recordTexture_);
    // Texture unit 1 stays reserved for the records, so binding a batch's picture on unit 0 leaves
    // them in place. The shader reads 11 texels of four floats for each record.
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
    // A sampler object overrides the texture's own settings while bound, so presenting can filter
    // and clamp without changing how the same texture is sampled in draws. Clamping keeps linear
    // filtering from mixing in the opposite edge.
    glGenSamplers(1, &presentSampler_);
    glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // D3D takes the colour of a flat-shaded triangle from its first vertex; GL's default is the
    // last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    StartPresenter(); // without it the picture is shown from here
    return true;
}

// The thread is stopped before any GL object goes, since it may still be showing a picture with
// them. If the window no longer exists, the single deletions are skipped and the objects go with
// the context.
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
    // The id may by now belong to a newer, living renderer, whose entry must stay; hence the test
    // for expiry.
    if (auto it = registry.find(windowId_); it != registry.end() && it->second.expired()) registry.erase(it);
}

// Looking the id up tells whether SDL still knows the window. With the presenter set up, the
// context is made current on the hidden helper window, because the real window is then used by the
// other thread's context. Methods called from outside give up quietly when this returns false.
bool GlRenderer::Current() {
    if (!context_ || SDL_GetWindowFromID(windowId_) != window_) return false;
    if (SDL_GL_GetCurrentContext() != context_)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(helperWindow_ ? helperWindow_ : window_), context_);
    return true;
}

// Row 0 of the framebuffer is the surface's top row, since the vertex shader puts y = 0 at GL's
// lower edge. Scissors, copies and reads can therefore use surface coordinates unchanged, and the
// picture is turned over when presented. A second call on the same surface does nothing.
void GlRenderer::MakeTarget(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || target.framebuffer) return;
    target.colour = MakeTexture(target.width, target.height);
    glGenFramebuffers(1, &target.framebuffer);
    BindDrawFramebuffer(target.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.colour, 0);
    // Both the scissor and the colour mask limit glClear, and either may be left over from an
    // earlier draw.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    target.renderTarget = true;
}

void GlRenderer::AttachDepth(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    // Waiting draws on this surface must land before its depth attachment is exchanged.
    FlushIfUses(target);
    AwaitPresenter();
    BindDrawFramebuffer(target.framebuffer);
    SurfaceCore* z = target.depth.get();
    if (z && !z->depthBuffer) {
        z->renderer = shared_from_this();
        glGenRenderbuffers(1, &z->depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, z->depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, std::max(1, z->width), std::max(1, z->height));
    }
    // Without a depth surface, name 0 detaches the former buffer. A buffer already made for z is
    // attached again and then cleared to the far value 1.0 along with new ones.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, z ? z->depthBuffer : 0);
    if (z) {
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
}

// Copies the drawn picture back into the surface's own pixels. Waiting draws are sent first, and
// glReadPixels returns after they are finished, which makes this costly in the middle of a frame.
void GlRenderer::ReadBack(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    Flush();
    AwaitPresenter();
    const std::size_t count = static_cast<std::size_t>(target.width) * target.height;
    convert_.resize(count);
    // Binds the read side alone, so the draw framebuffer remembered in boundFramebuffer_ stays
    // correct.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glReadPixels(0, 0, target.width, target.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, convert_.data());
    const int bytes = LayoutOf(target.kind).bytes;
    for (int y = 0; y < target.height; ++y) {
        std::uint8_t* row = target.pixels.data() + static_cast<std::ptrdiff_t>(y) * target.pitch;
        const std::uint32_t* from = convert_.data() + static_cast<std::size_t>(y) * target.width;
        if (target.kind == PixelKind::XRGB8888) {
            for (int x = 0; x < target.width; ++x) {
                const std::uint32_t v = from[x] & 0x00FFFFFFu;
                std::memcpy(row + x * 4, &v, 4);
            }
        } else if (target.kind == PixelKind::RGB565) {
            for (int x = 0; x < target.width; ++x) {
                const std::uint32_t c = from[x];
                // Cuts the channels to their top 5, 6 and 5 bits: 0xFFFF8040 gives 0xF800 | 0x0400
                // | 0x0008 = 0xFC08.
                const auto v = static_cast<std::uint16_t>((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
                std::memcpy(row + x * 2, &v, 2);
            }
        } else {
            for (int x = 0; x < target.width; ++x) WritePixel(row + x * bytes, bytes, FromArgb(target.kind, from[x]));
        }
    }
}

// The opposite of ReadBack: uploads the surface's pixels into its separate texture and draws that
// over the whole render target. Blit would not do here, since for a render target it samples the
// snapshot of the old picture instead of the pixels.
void GlRenderer::WriteBack(SurfaceCore& target) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    Flush();
    AwaitPresenter();
    Upload(target);
    DrawState state{};
    state.mode = kModeBlit;
    batch_.target = nullptr;
    batch_.texture = nullptr;
    batch_.state = state;
    batch_.fromSnapshot = false;
    batch_.open = true;
    // Not shared pointers of the target itself: the batch is sent right here.
    struct NoDelete {
        void operator()(SurfaceCore*) const {}
    };
    batch_.target = std::shared_ptr<SurfaceCore>(&target, NoDelete{});
    batch_.texture = batch_.target;
    const float w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    const GpuVertex v[4] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                            {w, 0, 0, 0, 0, 0, 0, 0, w, 0, 0},
                            {0, h, 0, 0, 0, 0, 0, 0, 0, h, 0},
                            {w, h, 0, 0, 0, 0, 0, 0, w, h, 0}};
    const std::uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
    Append(v, 4, idx, 6);
    Flush();
    // The whole picture has been replaced, so the next use as a source must copy it afresh.
    target.snapshotValid = false;
}

// Sends draws that still need the surface, then deletes its GL objects. The names are zeroed and
// the dirty flags set even when the context is not available, so a later use starts from nothing
// instead of from dead names.
void GlRenderer::Forget(SurfaceCore& surface) {
    FpuGuard fpu;
    GlSection gl(*this);
    FlushIfUses(surface);
    if (Current()) {
        AwaitPresenter();
        // GL may hand the deleted framebuffer's number out again, and a new one with the same
        // number would then look as if it were already bound.
        if (surface.framebuffer) boundFramebuffer_ = -1;
        unsigned textures[] = {surface.texture, surface.colour, surface.snapshot, surface.blackened};
        glDeleteTextures(4, textures);
        if (surface.framebuffer) glDeleteFramebuffers(1, &surface.framebuffer);
        if (surface.depthBuffer) glDeleteRenderbuffers(1, &surface.depthBuffer);
    }
    surface.texture = surface.colour = surface.snapshot = surface.framebuffer = surface.depthBuffer = 0;
    surface.blackened = 0;
    surface.textureDirty = surface.blackenedDirty = true;
    surface.snapshotValid = false;
}

// The surface takes a share of this renderer on its first upload, which makes its destructor call
// Forget.
void GlRenderer::Upload(SurfaceCore& surface) {
    AwaitPresenter();
    if (!surface.renderer) surface.renderer = shared_from_this();
    if (!surface.texture) surface.texture = MakeTexture(surface.width, surface.height);
    Convert(surface, convert_);
    glBindTexture(GL_TEXTURE_2D, surface.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface.width, surface.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    convert_.data());
    surface.textureDirty = false;
}

void GlRenderer::UploadBlackened(SurfaceCore& surface) {
    AwaitPresenter();
    if (!surface.renderer) surface.renderer = shared_from_this();
    if (!surface.blackened) surface.blackened = MakeTexture(surface.width, surface.height);
    Convert(surface, convert_);
    // Key and texels pass through the same ToArgb, so equal pixels compare equal exactly; alpha is
    // left out of the comparison. Matching texels lose their alpha as well, as KeyAsBlack
    // requires.
    const std::uint32_t key = ToArgb(surface.kind, surface.key) & 0x00FFFFFFu;
    for (std::uint32_t& texel : convert_)
        if ((texel & 0x00FFFFFFu) == key) texel = 0;
    glBindTexture(GL_TEXTURE_2D, surface.blackened);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface.width, surface.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    convert_.data());
    surface.blackenedDirty = false;
    // Kept because a new key asks for a new blackened copy even when the pixels have not changed.
    surface.blackenedKey = surface.key;
}

// A snapshot is a plain copy and is not blackened, so Flush has the shader test the key for it.
// Other textures are brought up to date here, at the moment the batch is sent.
unsigned GlRenderer::TextureFor(const DrawState& state, SurfaceCore& texture, bool fromSnapshot) {
    if (fromSnapshot) return texture.snapshot;
    if (KeyAsBlack(state)) {
        if (texture.blackenedDirty || texture.blackenedKey != texture.key) UploadBlackened(texture);
        return texture.blackened;
    }
    if (texture.textureDirty) Upload(texture);
    return texture.texture;
}

// The caller must have flushed first, or draws still waiting in batch_ would be missing from the
// copy.
void GlRenderer::TakeSnapshot(SurfaceCore& target) {
    AwaitPresenter();
    if (!target.snapshot) target.snapshot = MakeTexture(target.width, target.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindTexture(GL_TEXTURE_2D, target.snapshot);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target.width, target.height);
    target.snapshotValid = true;
    target.snapshotDirty = RECT{};
}

// Tracks what changed since the snapshot was taken. Without a valid snapshot there is nothing to
// track, as the next use copies the whole picture anyway.
void GlRenderer::MarkDrawn(SurfaceCore& target, const RECT& rect) {
    if (target.snapshotValid) Unite(target.snapshotDirty, rect);
}

void GlRenderer::Blit(const std::shared_ptr<SurfaceCore>& target, int dx, int dy,
                      const std::shared_ptr<SurfaceCore>& source, int sx, int sy, int w, int h, bool keyed) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target->framebuffer) return;
    DrawState state{};
    state.mode = kModeBlit;
    if (keyed) SetKey(state, source->kind, source->key);
    const RECT from{sx, sy, sx + w, sy + h};
    bool fromSnapshot = false;
    // GL cannot reliably sample a texture while drawing into it, so a render target is read
    // through its snapshot. That copy is renewed if the source rectangle meets something drawn
    // since: with the area from x = 10 to 20 changed, reading 0 to 10 keeps the old copy.
    if (source->renderTarget) {
        if (!source->snapshotValid || Overlaps(from, source->snapshotDirty)) {
            Flush();
            TakeSnapshot(*source);
        }
        fromSnapshot = true;
    }
    // The state is compared byte for byte and includes the key, so a changed colour key also
    // starts a new batch.
    if (!(batch_.open && batch_.target == target && batch_.texture == source && batch_.fromSnapshot == fromSnapshot &&
          std::memcmp(&batch_.state, &state, sizeof state) == 0)) {
        Flush();
        batch_.target = target;
        batch_.texture = source;
        batch_.fromSnapshot = fromSnapshot;
        batch_.state = state;
        batch_.open = true;
    }
    const float x0 = static_cast<float>(dx), y0 = static_cast<float>(dy);
    const float x1 = static_cast<float>(dx + w), y1 = static_cast<float>(dy + h);
    const float u0 = static_cast<float>(sx), v0 = static_cast<float>(sy);
    const float u1 = static_cast<float>(sx + w), v1 = static_cast<float>(sy + h);
    const GpuVertex v[4] = {{x0, y0, 0, 0, 0, 0, 0, 0, u0, v0, 0},
                            {x1, y0, 0, 0, 0, 0, 0, 0, u1, v0, 0},
                            {x0, y1, 0, 0, 0, 0, 0, 0, u0, v1, 0},
                            {x1, y1, 0, 0, 0, 0, 0, 0, u1, v1, 0}};
    const std::uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
    Append(v, 4, idx, 6);
    MarkDrawn(*target, RECT{dx, dy, dx + w, dy + h});
}

// Waiting draws are sent first to keep the order. Colour is cleared with alpha 1 whatever argb
// holds, and a depth clear is skipped when the surface has no depth buffer.
void GlRenderer::Clear(SurfaceCore& target, const RECT& rect, bool colour, std::uint32_t argb, bool depth, float z) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    // Leaves before glScissor, which rejects a negative width or height.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    Flush();
    BindDrawFramebuffer(target.framebuffer);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    GLbitfield mask = 0;
    if (colour) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
                     static_cast<float>(argb & 0xFF) / 255.0f, 1.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth && target.depth) {
        // glClear obeys the depth mask, which an earlier draw without Z writing may have switched
        // off.
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    if (colour) MarkDrawn(target, rect);
}

// Must come before AddRecord and Append, since it may flush and so empty the batch they add to.
void GlRenderer::Begin(const std::shared_ptr<SurfaceCore>& target, const DrawState& state,
                       const std::shared_ptr<SurfaceCore>& texture) {
    FpuGuard fpu;
    GlSection gl(*this);
    bool fromSnapshot = false;
    if (texture && texture->renderTarget) {
        // The texture coordinates are not known yet, so unlike in Blit a change anywhere in the
        // source calls for a new snapshot.
        if (!texture->snapshotValid || texture->snapshotDirty.right > texture->snapshotDirty.left) {
            Flush();
            if (Current()) TakeSnapshot(*texture);
        }
        fromSnapshot = true;
    }
    // The limit of 262144 vertices is tested before more are added, so the last Append may carry a
    // batch past it.
    const bool same = batch_.open && batch_.target == target && batch_.texture == texture &&
                      batch_.fromSnapshot == fromSnapshot && batch_.vertices.size() < (1u << 18) &&
                      std::memcmp(&batch_.state, &state, sizeof state) == 0;
    if (!same) {
        Flush();
        batch_.target = target;
        batch_.texture = texture;
        batch_.fromSnapshot = fromSnapshot;
        batch_.state = state;
        batch_.open = true;
    }
    // Where the triangles will fall is not known here, so the whole viewport counts as drawn.
    MarkDrawn(*target, RECT{state.vpX, state.vpY, state.vpX + state.vpW, state.vpY + state.vpH});
}

// Compares with the last record alone, which is enough for runs of draws with the same data:
// records A, A, B, A get the numbers 0, 0, 1, 2. The number is valid for the current batch,
// because Flush empties the list.
std::uint32_t GlRenderer::AddRecord(const float* record) {
    auto& r = batch_.records;
    if (r.size() >= static_cast<std::size_t>(kRecordFloats) &&
        std::memcmp(r.data() + r.size() - kRecordFloats, record, sizeof(float) * kRecordFloats) == 0)
        return static_cast<std::uint32_t>(r.size() / kRecordFloats - 1);
    r.insert(r.end(), record, record + kRecordFloats);
    return static_cast<std::uint32_t>(r.size() / kRecordFloats - 1);
}

void GlRenderer::Append(const GpuVertex* vertices, std::size_t vertexCount, const std::uint32_t* indices,
                        std::size_t indexCount) {
    // The caller's indices start at 0 for its own vertices and are moved up by what the batch
    // already holds: the second quad's 0 to 3 become 4 to 7.
    const auto base = static_cast<std::uint32_t>(batch_.vertices.size());
    // Untransformed corners get one colour when they have the same diffuse colour, normal and draw.
    auto same = [lit = batch_.state.mode == kModeUntransformed](const GpuVertex& a, const GpuVertex& b) {
        return a.diffuse == b.diffuse &&
               (!lit || (a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.record == b.record));
    };
    // A single triangle with differing corners turns oneColour off for the rest of the batch.
    // Lines and points turn it off at once.
    if (batch_.state.primitive == kTriangles)
        for (std::size_t i = 0; i + 2 < indexCount && batch_.oneColour; i += 3) {
            const GpuVertex& a = vertices[indices[i]];
            if (!same(a, vertices[indices[i + 1]]) || !same(a, vertices[indices[i + 2]])) batch_.oneColour = false;
        }
    else
        batch_.oneColour = false;
    batch_.vertices.insert(batch_.vertices.end(), vertices, vertices + vertexCount);
    const std::size_t at = batch_.indices.size();
    batch_.indices.resize(at + indexCount);
    for (std::size_t i = 0; i < indexCount; ++i) batch_.indices[at + i] = indices[i] + base;
    // Estimates the covered area by the bounding box of the call, 5000 for a box of 100 by 50.
    // Untransformed vertices have no screen position yet, so those batches count through their
    // triangles.
    if (batch_.state.mode != kModeUntransformed && vertexCount > 0) {
        float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
        for (std::size_t i = 1; i < vertexCount; ++i) {
            x0 = std::min(x0, vertices[i].x);
            x1 = std::max(x1, vertices[i].x);
            y0 = std::min(y0, vertices[i].y);
            y1 = std::max(y1, vertices[i].y);
        }
        batch_.pixels += static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    }
}

void GlRenderer::FlushIfUses(const SurfaceCore& surface) {
    if (batch_.open && (batch_.target.get() == &surface || batch_.texture.get() == &surface)) Flush();
}

const GlRenderer::Program* GlRenderer::ProgramFor(std::uint32_t variant) {
    // A variant that failed to build keeps its entry with id 0, so it is neither compiled nor
    // reported again at each flush.
    if (auto it = programs_.find(variant); it != programs_.end()) return it->second.id ? &it->second : nullptr;
    Program& program = programs_[variant];
    const std::string defines = "#define MODE " + std::to_string(variant & 3) + "\n#define LIGHTING " +
                                std::to_string((variant & kLighting) ? 1 : 0) + "\n#define TEXTURE " +
                                std::to_string((variant & kTexture) ? 1 : 0) + "\n#define KEY " +
                                std::to_string((variant & kKeyCut) ? 2 : (variant & kKey) ? 1 : 0) + "\n#define FOG " +
                                std::to_string((variant & kFog) ? 1 : 0) + "\n#define FLAT " +
                                std::to_string((variant & kFlat) ? 1 : 0) + "\n#define AFFINE " +
                                std::to_string((variant & kAffine) ? 1 : 0) + "\n#define COLOR " +
                                std::to_string(variant >> kColourShift & 7) + "\n#define ALPHA " +
                                std::to_string(variant >> kAlphaShift & 7) + "\n";
    const unsigned id = Link(defines, kVertexShader, kFragmentShader);
    if (!id) return nullptr;
    program.id = id;
    // A uniform that the variant does not use gets location -1, which glUniform calls ignore;
    // ApplyState can thus set the same list for all variants.
    for (int i = 0; i < uCount; ++i) program.uniforms[i] = glGetUniformLocation(id, kUniformNames[i]);
    glUseProgram(id);
    glUniform1i(program.uniforms[uTexture], 0);
    glUniform1i(program.uniforms[uRecords], 1);
    return &program;
}

// Sets uniforms of the program in use, so glUseProgram must come first. Uniform values belong to a
// program, which is why they are set anew for each batch.
void GlRenderer::ApplyState(const DrawState& s, SurfaceCore& target, const Program& program, bool textured) {
    const int* u = program.uniforms;
    glUniform2f(u[uTarget], static_cast<float>(target.width), static_cast<float>(target.height));
    glUniform3i(u[uKey], static_cast<GLint>(s.keyR), static_cast<GLint>(s.keyG), static_cast<GLint>(s.keyB));
    glUniform3i(u[uKeyShift], static_cast<GLint>(s.keyShiftR), static_cast<GLint>(s.keyShiftG),
                static_cast<GLint>(s.keyShiftB));
    glUniform3fv(u[uKeyColour], 1, s.keyColour);
    if (s.mode == kModeBlit) {
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_CLAMP);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        return;
    }
    if (s.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.dstBlend));
    } else {
        glDisable(GL_BLEND);
    }
    // Switching the depth test off in GL also stops depth writes, so zWrite has no effect without
    // zEnable or without a depth surface.
    if (s.zEnable && target.depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(DepthFunc(s.zFunc));
        glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (s.cull == D3DCULL_CCW || s.cull == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        // With the top row at GL's lower edge, a triangle that runs clockwise on screen is
        // counter-clockwise to GL: (0, 0), (10, 0), (0, 10) is one. D3D's front faces are
        // therefore GL_CCW, and culling D3D's counter-clockwise ones means GL_BACK.
        glFrontFace(GL_CCW);
        glCullFace(s.cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glPolygonMode(GL_FRONT_AND_BACK,
                  s.fill == D3DFILL_WIREFRAME ? GL_LINE : s.fill == D3DFILL_POINT ? GL_POINT : GL_FILL);
    // The GL viewport covers the whole target and the shader does the D3D viewport mapping, so the
    // scissor has to cut at its edges. A viewport at -10 with width 100 gives a scissor from 0 to
    // 90, while uViewport keeps the uncut values so the scale is right.
    const int x0 = std::clamp(s.vpX, 0, target.width), y0 = std::clamp(s.vpY, 0, target.height);
    const int x1 = std::clamp(s.vpX + s.vpW, 0, target.width), y1 = std::clamp(s.vpY + s.vpH, 0, target.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    if (s.mode == kModePretransformed) {
        // Screen-space vertices with a depth outside 0..1 are clamped to that range instead of
        // being clipped away.
        glEnable(GL_DEPTH_CLAMP);
        glDepthRange(0.0, 1.0);
    } else {
        glDisable(GL_DEPTH_CLAMP);
        glDepthRange(s.minZ, s.maxZ);
    }
    const bool sprite = s.mode == kModePretransformed && textured && s.primitive == kTriangles && s.fill == D3DFILL_SOLID;
    // An edge at 10 moves to about 9.996 for sprites and 10.496 otherwise, and one at 20 to 19.996
    // or 20.496. Either way the pixel centres 10.5 to 19.5 lie inside, so both cover pixels 10 to
    // 19.
    glUniform1f(u[uNudge], sprite ? -1.0f / 256.0f : kCentreNudge);
    glUniform4f(u[uViewport], static_cast<float>(s.vpX), static_cast<float>(s.vpY), static_cast<float>(s.vpW),
                static_cast<float>(s.vpH));
    glUniformMatrix4fv(u[uProj], 1, GL_FALSE, s.proj);
    glUniform1i(u[uLightOn], s.lightOn ? 1 : 0);
    glUniform3fv(u[uLightDir], 1, s.lightDir);
    glUniform3fv(u[uLightDiffuse], 1, s.lightDiffuse);
    glUniform3fv(u[uLightAmbient], 1, s.lightAmbient);
    glUniform3fv(u[uAmbient], 1, s.ambient);
    glUniform2f(u[uFogRange], s.fogStart, s.fogEnd);
    glUniform3f(u[uFogColor], static_cast<float>(s.fogColour >> 16 & 0xFF) / 255.0f,
                static_cast<float>(s.fogColour >> 8 & 0xFF) / 255.0f, static_cast<float>(s.fogColour & 0xFF) / 255.0f);
}

// Sends the batch and empties it. If there is nothing to draw, the context is gone or no program
// can be built, the geometry is dropped, yet the batch is still reset so that the next one starts
// from a clean state.
void GlRenderer::Flush() {
    if (!batch_.open) return;
    FpuGuard fpu;
    GlSection gl(*this);
    Batch& b = batch_;
    if (!b.indices.empty() && Current() && b.target->framebuffer) {
        SurfaceCore& target = *b.target;
        unsigned texture = 0;
        if (b.texture) texture = TextureFor(b.state, *b.texture, b.fromSnapshot);
        std::uint32_t variant = b.state.mode;
        // A blackened copy has the key built in and needs no test. A snapshot needs the KEY 2
        // form, because its texels have 8 bits a channel and must be cut to the surface's format
        // before they can equal the key.
        if (b.state.keyOn && texture && !(KeyAsBlack(b.state) && !b.fromSnapshot))
            variant |= b.fromSnapshot ? kKey | kKeyCut : kKey;
        if (b.state.affine) variant |= kAffine;
        if (b.state.mode != kModeBlit) {
            if (texture)
                variant |= kTexture | StageChoice(b.state.colorOp, b.state.colorArg1, b.state.colorArg2) << kColourShift |
                           StageChoice(b.state.alphaOp, b.state.alphaArg1, b.state.alphaArg2) << kAlphaShift;
            if (b.state.fogOn) variant |= kFog;
            // Triangles of one colour each come out the same without interpolating it (screen-space
            // ones with one rhw: there, interpolation gives exactly that colour).
            if (b.state.flat || (b.oneColour && (b.state.affine || b.state.mode == kModeUntransformed)))
                variant |= kFlat;
            if (b.state.lighting && b.state.mode == kModeUntransformed) variant |= kLighting;
        }
        if (const Program* program = ProgramFor(variant)) {
            BindDrawFramebuffer(target.framebuffer);
            glViewport(0, 0, target.width, target.height);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glUseProgram(program->id);
            glBindVertexArray(vao_);
            ApplyState(b.state, target, *program, texture != 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Vertices without a record refer to number 0, so one record of zeros keeps the buffer
            // from being empty.
            if (b.records.empty()) b.records.assign(kRecordFloats, 0.0f);
            Stream(GL_TEXTURE_BUFFER, recordBuffer_, recordCapacity_, b.records.data(),
                   b.records.size() * sizeof(float));
            // vao_ has been bound above, as the index upload that follows requires.
            Stream(GL_ARRAY_BUFFER, vbo_, vertexCapacity_, b.vertices.data(), b.vertices.size() * sizeof(GpuVertex));
            Stream(GL_ELEMENT_ARRAY_BUFFER, ibo_, indexCapacity_, b.indices.data(),
                   b.indices.size() * sizeof(std::uint32_t));
            const GLenum primitive = b.state.primitive == kLines    ? GL_LINES
                                     : b.state.primitive == kPoints ? GL_POINTS
                                                                    : GL_TRIANGLES;
            glDrawElements(primitive, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, nullptr);
            sentTriangles_ += b.indices.size() / 3;
            // Capped at four times the target's area, so that corners far outside the surface do
            // not count as a huge amount of work.
            sentPixels_ += std::min(b.pixels, static_cast<double>(target.width) * target.height * 4.0);
            if (sentTriangles_ >= kStartTriangles || sentPixels_ >= kStartPixels) StartRasterizing();
        }
    }
    b.vertices.clear();
    b.indices.clear();
    b.records.clear();
    b.pixels = 0;
    b.oneColour = true;
    // Drops the batch's shares, which would otherwise keep surfaces alive after their owners let
    // go of them.
    b.target.reset();
    b.texture.reset();
    b.open = false;
}

// glFlush hands over the commands issued so far, so the rasterizer can work while more batches are
// gathered. When the presenter is busy the counts are kept, and the next Flush tries again.
void GlRenderer::StartRasterizing() {
    if (PresenterBusy()) return; // the last picture is not sent yet: this work must come after it
    glFlush();
    sentTriangles_ = 0;
    sentPixels_ = 0;
}

void GlRenderer::Present(SurfaceCore& target, const RECT& source) {
    FpuGuard fpu;
    GlSection gl(*this);
    if (!Current() || !target.framebuffer) return;
    Flush();
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (sw <= 0 || sh <= 0) return;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &dw, &dh);
    int ow = dw, oh = dh;
    // Fits the picture into the window with its proportions kept. For 640 x 480 in 1920 x 1080,
    // 921600 >= 691200, so the height is filled and the width is 640 * 1080 / 480 = 1440, leaving
    // bars of 240 on both sides. The products use long long so that they cannot overflow int.
    if (static_cast<long long>(dw) * sh >= static_cast<long long>(dh) * sw) ow = static_cast<int>(static_cast<long long>(sw) * dh / sh);
    else oh = static_cast<int>(static_cast<long long>(sh) * dw / sw);
    const int ox = (dw - ow) / 2, oy = (dh - oh) / 2;
    const float tw = static_cast<float>(target.width), th = static_cast<float>(target.height);
    PresentJob job;
    job.texture = target.colour;
    job.source[0] = static_cast<float>(source.left) / tw;
    job.source[1] = static_cast<float>(source.top) / th;
    job.source[2] = static_cast<float>(source.right) / tw;
    job.source[3] = static_cast<float>(source.bottom) / th;
    job.viewport[0] = ox;
    job.viewport[1] = oy;
    job.viewport[2] = ow;
    job.viewport[3] = oh;
    job.bars = ow < dw || oh < dh;
    // At exactly the source's size texels and pixels match one to one; other sizes are smoothed.
    job.nearest = ow == sw && oh == sh;
    sentTriangles_ = 0;
    sentPixels_ = 0;
    if (presenter_.joinable()) {
        // The job slot holds one picture, so the previous one must be sent before this one goes
        // in. This also keeps the drawing thread from running several frames ahead.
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
    // Runs on either thread with that thread's context current. The vertex array is a parameter
    // because contexts do not share vertex arrays, while program, sampler and texture are shared.
    // Leftover state from batches is switched off first, also so that the clear for the bars
    // reaches the whole window.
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
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // A sampler left on unit 0 would override the nearest, repeating sampling of later batches.
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draw framebuffers have to be bound through here so that boundFramebuffer_ stays true and
// repeated binds cost nothing. The value -1 stands for an unknown binding and matches no
// framebuffer.
void GlRenderer::BindDrawFramebuffer(unsigned framebuffer) {
    if (static_cast<long>(framebuffer) == boundFramebuffer_) return;
    AwaitPresenter(); // another framebuffer sends what was drawn into the last one
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    boundFramebuffer_ = static_cast<long>(framebuffer);
}

// Moves the main context to a hidden 1 x 1 window, so that the real one is free for a second,
// sharing context on the presenter thread. If a step fails, the main context goes back to the real
// window and false is returned; Present then works without the thread.
bool GlRenderer::StartPresenter() {
    auto* window = static_cast<SDL_Window*>(window_);
    SDL_Window* helper = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!helper) return false;
    // SDL reads this attribute when the context is created and shares with the one current at that
    // moment, context_. It is reset afterwards so that later contexts are not shared by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext shared = SDL_GL_CreateContext(window); // current here on the window for now
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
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
    // The members that the thread reads are set before it starts. Start still holds glMutex_ at
    // this point, so the loop's first lock waits until Start has finished.
    presenter_ = std::thread(&GlRenderer::PresenterLoop, this);
    return true;
}

// May be called again, since after the join the thread is no longer joinable. A job still in the
// slot is carried out before the loop ends.
void GlRenderer::StopPresenter() {
    if (!presenter_.joinable()) return;
    {
        // Setting the flag under the mutex keeps the thread from missing it between testing its
        // condition and falling asleep.
        std::lock_guard lock(presentMutex_);
        presenterStop_ = true;
    }
    presentSignal_.notify_all();
    WithoutGl([this] { presenter_.join(); });
    presenterStop_ = false;
    jobPending_ = false;
    // Deleted after the join, when the thread has released the context.
    if (presentContext_) SDL_GL_DeleteContext(presentContext_);
    presentContext_ = nullptr;
}

// Replaces whatever is in the slot, so callers must run AwaitPresenter first.
void GlRenderer::PostJob(PresentJob job) {
    {
        std::lock_guard lock(presentMutex_);
        job_ = std::move(job);
        jobPending_ = true;
    }
    presentSignal_.notify_all();
}

// Returns when the pending job has been sent, or at once without a thread. If the caller holds the
// GL lock, it gets it back only after the presenter has let go of it, and so after the swap.
void GlRenderer::AwaitPresenter() {
    if (!presenter_.joinable()) return;
    WithoutGl([this] {
        std::unique_lock lock(presentMutex_);
        presentSignal_.wait(lock, [this] { return !jobPending_; });
    });
}

bool GlRenderer::PresenterBusy() {
    if (!presenter_.joinable()) return false;
    std::lock_guard lock(presentMutex_);
    return jobPending_;
}

// Takes one job at a time, either a picture to show or a task to run with the window's context. If
// that context could not be made current, jobs are still marked as done, so that AwaitPresenter
// does not wait for ever.
void GlRenderer::PresenterLoop() {
    FpuGuard fpu;
    auto* window = static_cast<SDL_Window*>(window_);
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
            // Tested before the stop flag matters: a waiting job is finished even when a stop has
            // been asked for.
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
            // Here presentMutex_ is taken while glMutex_ is held, the same order as in PostJob.
            // Code that holds presentMutex_ must not go on to lock glMutex_, or the two threads
            // could block each other.
            std::lock_guard lock(presentMutex_);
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
        // Released on the thread that held it, so that StopPresenter can delete the context
        // afterwards.
        SDL_GL_MakeCurrent(window, nullptr);
    }
}

// Returns the window's pixels as 0xAARRGGBB with the top row first, or an empty list and a size of
// 0 x 0 when there is no usable context or the window has no area.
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
        glReadPixels(0, 0, dw, dh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    };
    // The window belongs to the presenter's context, so the reading is posted there as a task. The
    // second wait is essential: the task writes into rows, a local that must still exist when it
    // runs.
    if (presenter_.joinable()) {
        AwaitPresenter();
        PresentJob job;
        job.task = read;
        PostJob(std::move(job));
        AwaitPresenter();
    } else {
        Flush();
        read();
    }
    pixels.resize(rows.size());
    // GL returns the window's bottom row first; with a height of 480, row 0 of the result comes
    // from row 479.
    for (int y = 0; y < dh; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * dw,
                    rows.data() + static_cast<std::size_t>(dh - 1 - y) * dw, static_cast<std::size_t>(dw) * 4);
    *width = dw;
    *height = dh;
    return pixels;
}

// To be called while the window still exists, because the presenter's context is current on it.
// The renderer itself lives on for its surfaces, and once the window is gone Current makes its
// calls do nothing.
void GlRenderer::WindowClosing(void* sdlWindow) {
    if (!sdlWindow) return;
    auto& registry = Registry();
    const auto it = registry.find(SDL_GetWindowID(static_cast<SDL_Window*>(sdlWindow)));
    if (it == registry.end()) return;
    if (auto renderer = it->second.lock()) {
        FpuGuard fpu;
        renderer->StopPresenter();
    }
}

} // namespace platform
