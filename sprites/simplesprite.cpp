/*
 * Builds picture sprites in three ways and draws them by one of two routes. The constructors fill
 * in position, size, velocity and picture, and each marks the sound as pending; the factories wrap
 * them so that a sprite also gets its second construction phase. Draw waits for the start delay,
 * starts a pending sound, applies the blink, then chooses a textured 3D quad or a plain 2D copy by
 * asking the bitmap controller what the picture is.
 */
#include "sprites/simplesprite.h"

#include "platform/win32/clock.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/effectsupport.h"

namespace {

// With no bitmap controller yet, -1 is stored, which Draw later resolves to the picture's own
// size.
std::int32_t PictureWidth(std::int32_t sprite) { return BitmapControler ? BitmapControler->GetWidth(sprite) : -1; }
std::int32_t PictureHeight(std::int32_t sprite) { return BitmapControler ? BitmapControler->GetHeight(sprite) : -1; }

} // namespace

tsimplesprite::tsimplesprite(sized_t, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                             TFloatPoint velocity, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = width;
    Height = height;
    Velocity = velocity;
    Sprite = sprite;
    SoundPending = 1;
}

tsimplesprite::tsimplesprite(rotated_t, std::int32_t x, std::int32_t y, float rx, float ry, float rz,
                             TFloatPoint velocity, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Rotation3D = {rx, ry, rz};
    Width = PictureWidth(sprite);
    Height = PictureHeight(sprite);
    Velocity = velocity;
    Sprite = sprite;
    SoundPending = 1;
}

tsimplesprite::tsimplesprite(blinking_t, std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t sprite) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Width = PictureWidth(sprite);
    Height = PictureHeight(sprite);
    Velocity = velocity;
    Sprite = sprite;
    SoundPending = 1;
    // The blink clock starts at creation, but Draw consults it only while Blink is set, which
    // construction leaves at 0.
    BlinkStart = platform::timeGetTime();
}

std::unique_ptr<tsimplesprite> tsimplesprite::CreateSized(std::int32_t x, std::int32_t y, std::int32_t width,
                                                          std::int32_t height, TFloatPoint velocity,
                                                          std::int32_t sprite) {
    // Make runs the virtual Create after the constructor; building the object directly would skip
    // that phase.
    return Make<tsimplesprite>(Sized, x, y, width, height, velocity, sprite);
}

std::unique_ptr<tsimplesprite> tsimplesprite::CreateRotated(std::int32_t x, std::int32_t y, float rx, float ry,
                                                            float rz, TFloatPoint velocity, std::int32_t sprite) {
    return Make<tsimplesprite>(Rotated, x, y, rx, ry, rz, velocity, sprite);
}

std::unique_ptr<tsimplesprite> tsimplesprite::CreateBlinking(std::int32_t x, std::int32_t y, TFloatPoint velocity,
                                                             std::int32_t sprite) {
    return Make<tsimplesprite>(Blinking, x, y, velocity, sprite);
}

void tsimplesprite::Draw() {
    if (!IsStarted()) return;
    // Sound is read here, not at construction, so a creator can assign it after the factory
    // returns.
    if (SoundPending) PlaySound(Sound);
    if (Blink) {
        const std::uint32_t now = platform::timeGetTime();
        // The unsigned difference survives the wrap of the millisecond counter: from 0xFFFFFFF0 to
        // 0xF0 gives 256, so the phase flips.
        if (now - BlinkStart >= 250) {
            BlinkHidden = BlinkHidden ? 0 : 1;
            // Restarting from now means a long gap causes one flip, with no catching up.
            BlinkStart = now;
        }
        if (BlinkHidden) return;
    }
    tbitmapcontroler& bc = *BitmapControler;
    if (bc.TextureOf(Sprite)) {
        // The size codes of the 2D draw stand for the picture's own size here too.
        const std::int32_t w = Width == -1 ? bc.GetWidth(Sprite) : Width;
        const std::int32_t h = Height == -1 ? bc.GetHeight(Sprite) : Height;
        // These states are set on each draw because other sprites leave theirs behind;
        // tbackground, for one, ends with fog on and the colour key off.
        bc.SetBlendOpaque();
        bc.SetColorKeyEnable(true);
        bc.SetFogEnable(false);
        bc.SetZEnable(false);
        bc.SetMaterialColor(1, 0, 1, 0);
        bc.SelectTexture(Sprite);
        const auto rectangle = MakeRectangle(ScreenToWorldSize(static_cast<float>(w)),
                                             ScreenToWorldHeight(static_cast<float>(h)));
        bc.DrawQuad3D(rectangle, EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, WorldX(), WorldY(), 0));
    } else {
        // Rotation3D has no effect on this route, and a size of -1 is passed on unresolved.
        bc.DrawSprite(Sprite, RoundX(), RoundY(), Width, Height, 255);
    }
    SoundPending = 0;
}
