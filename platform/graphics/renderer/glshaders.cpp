// The shader sources, the variants built from them and how a batch's state picks one.
#include "platform/graphics/renderer/glshaders.h"

#include "platform/graphics/d3d.h"
#include "platform/graphics/renderer/glrenderer.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <string>

namespace platform {

namespace gldetail {

namespace {

// One shader source, compiled per combination of the switches below, so that the software
// rasterizer runs only what a batch needs: MODE 0 pre-transformed, 1 untransformed, 2 blit;
// LIGHTING, TEXTURE, KEY, FOG, FLAT; COPY, a blit that samples in texture coordinates and writes
// the texel as it is (the shape of draw the rasterizer's fast path takes).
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
uniform vec2 uTexelScale;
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
#if COPY
    vUV = aUV * uTexelScale;
#elif TEXTURE || MODE == 2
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
#if COPY
    oColor = texture(uTexture, vUV);
#elif MODE == 2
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

const char* kUniformNames[] = {"uTarget",     "uNudge",     "uViewport",   "uProj",   "uRecords",
                               "uLightOn",    "uLightDir",  "uLightDiffuse", "uLightAmbient", "uAmbient",
                               "uTexture",    "uKey",       "uKeyShift",   "uFogRange",   "uFogColor",  "uKeyColour",
                               "uTexelScale"};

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

} // namespace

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

std::uint32_t StageChoice(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2) {
    const bool t1 = arg1 == D3DTA_TEXTURE, t2 = arg2 == D3DTA_TEXTURE;
    switch (op) {
    case D3DTOP_SELECTARG1: return t1 ? 1 : 0;
    case D3DTOP_SELECTARG2: return t2 ? 1 : 0;
    case D3DTOP_MODULATE: return t1 && t2 ? 4 : t1 || t2 ? 2 : 3;
    default: return 0;
    }
}

bool KeyAsBlack(const DrawState& s) {
    auto zero = [](std::uint32_t choice) { return choice == 1 || choice == 2 || choice == 4; };
    return s.keyOn && s.mode != kModeBlit && s.blend && !s.fogOn && !(s.zEnable && s.zWrite) &&
           (s.dstBlend == D3DBLEND_ONE || s.dstBlend == D3DBLEND_INVSRCALPHA) &&
           zero(StageChoice(s.colorOp, s.colorArg1, s.colorArg2)) &&
           zero(StageChoice(s.alphaOp, s.alphaArg1, s.alphaArg2));
}

std::uint32_t VariantFor(const DrawState& s, bool textured, bool fromSnapshot, bool oneColour) {
    std::uint32_t variant = s.mode;
    if (s.keyOn && textured && !(KeyAsBlack(s) && !fromSnapshot)) variant |= fromSnapshot ? kKey | kKeyCut : kKey;
    if (s.affine) variant |= kAffine;
    if (s.mode != kModeBlit) {
        if (textured)
            variant |= kTexture | StageChoice(s.colorOp, s.colorArg1, s.colorArg2) << kColourShift |
                       StageChoice(s.alphaOp, s.alphaArg1, s.alphaArg2) << kAlphaShift;
        if (s.fogOn) variant |= kFog;
        // Triangles of one colour each come out the same without interpolating it (screen-space
        // ones with one rhw: there, interpolation gives exactly that colour).
        if (s.flat || (oneColour && (s.affine || s.mode == kModeUntransformed))) variant |= kFlat;
        if (s.lighting && s.mode == kModeUntransformed) variant |= kLighting;
    }
    return variant;
}

unsigned Link(const std::string& defines, const char* vertexSource, const char* fragmentSource) {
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

} // namespace gldetail

using namespace gldetail;

const GlRenderer::Program* GlRenderer::ProgramFor(std::uint32_t variant) {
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
                                std::to_string(variant >> kAlphaShift & 7) + "\n#define COPY " +
                                std::to_string((variant & kCopy) ? 1 : 0) + "\n";
    const unsigned id = Link(defines, kVertexShader, kFragmentShader);
    if (!id) return nullptr;
    program.id = id;
    for (int i = 0; i < uCount; ++i) program.uniforms[i] = glGetUniformLocation(id, kUniformNames[i]);
    glUseProgram(id);
    glUniform1i(program.uniforms[uTexture], 0);
    glUniform1i(program.uniforms[uRecords], 1);
    return &program;
}

} // namespace platform
