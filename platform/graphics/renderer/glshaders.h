// The shader variants as the other renderer files choose and feed them: the switches a variant is
// built from, the uniforms it takes, and the program that shows a picture.
#pragma once
#include "platform/graphics/renderer/glbatch.h"

#include <cstdint>
#include <string>

namespace platform::gldetail {

// Present: the source rectangle of the back buffer (texture coordinates: left, top, right, bottom)
// drawn over the viewport, its top row at the top of the window.
extern const char* kPresentVertexShader;
extern const char* kPresentFragmentShader;

// The uniforms of a variant, in the order of their names in kUniformNames.
enum {
    uTarget, uNudge, uViewport, uProj, uRecords, uLightOn, uLightDir, uLightDiffuse, uLightAmbient, uAmbient,
    uTexture, uKey, uKeyShift, uFogRange, uFogColor, uKeyColour, uTexelScale, uCount
};
static_assert(uCount <= 40);

// Which variant of the shader a batch needs; a textured one also holds the stage's colour and
// alpha choice (StageChoice) from kColourShift and kAlphaShift on.
enum : std::uint32_t {
    kLighting = 4, kTexture = 8, kKey = 16, kFog = 32, kFlat = 64, kAffine = 128, kKeyCut = 256, kCopy = 1u << 15
};
constexpr int kColourShift = 9, kAlphaShift = 12;

// Texture stage 0 reduced to what it yields: 0 diffuse, 1 texel, 2 texel * diffuse,
// 3 diffuse * diffuse, 4 texel * texel (the codes of STAGE in the fragment shader).
std::uint32_t StageChoice(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2);

// Whether a keyed draw may sample key-coloured texels as transparent black instead of testing the
// key per pixel: the stage then makes (0, 0, 0, 0) of them, which the blend adds as nothing, and
// neither fog nor a Z write would show them.
bool KeyAsBlack(const DrawState& s);

// The variant a batch in this state needs, with or without a texture (taken from a snapshot of a
// render target or not), whose triangles may each have one colour.
std::uint32_t VariantFor(const DrawState& s, bool textured, bool fromSnapshot, bool oneColour);

// A program of the two shaders, or 0 when they do not build.
unsigned Link(const std::string& defines, const char* vertexSource, const char* fragmentSource);

} // namespace platform::gldetail
