// Picture sprites: the three constructors, the texture and plain-surface draws, the sound until a
// completed draw, and the wall-clock blink.
#include "platform/win32/clock.h"
#include "sprites/simplesprite.h"
#include "tests/sprites/effectdrawkit.h"

namespace {

using effectkit::Drawn;
using effectkit::Moves;

// Keeps one picture for each of the two draw paths. 64 by 32 has both sides powers of two and
// loads as a texture; 40 by 24 does not and loads as a plain surface. The asserts in SetUp stop a
// test from running on the wrong path.
class Pictures : public effectkit::EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        texture = Picture(9401, 64, 32);
        surface = Picture(9402, 40, 24, 0x20C040);
        ASSERT_NE(manager->TextureOf(texture), nullptr);
        ASSERT_NE(manager->SurfaceOf(surface), nullptr);
        recorder->Clear();
    }
    std::int32_t texture = -1, surface = -1;
};

TEST_F(Pictures, ConstructorsTakeTheSizeGivenOrThePictures) {
    auto sized = tsimplesprite::CreateSized(10, 20, -1, -1, TFloatPoint{0.0f, 1.0f}, surface);
    // The constructor stores the size code -1 as given; it is turned into the picture's size only
    // at the draw.
    EXPECT_EQ(sized->Width, -1);
    EXPECT_EQ(sized->Height, -1);
    EXPECT_EQ(sized->Velocity.Y, 1.0f);
    EXPECT_EQ(sized->SoundPending, 1);
    EXPECT_EQ(sized->State, tsprite::Alive);
    EXPECT_EQ(sized->Blink, 0);

    auto rotated = tsimplesprite::CreateRotated(30, 40, 0.0f, 0.0f, -1.0995574f, TFloatPoint{0.0f, 0.0f}, texture);
    EXPECT_EQ(rotated->Width, 64);
    EXPECT_EQ(rotated->Height, 32);
    EXPECT_EQ(rotated->Rotation3D.Z, -1.0995574f);
    EXPECT_EQ(rotated->SoundPending, 1);

    const std::uint32_t before = platform::timeGetTime();
    auto blinking = tsimplesprite::CreateBlinking(14, 314, TFloatPoint{0.0f, 0.0f}, surface);
    const std::uint32_t after = platform::timeGetTime();
    EXPECT_EQ(blinking->Width, 40);
    EXPECT_EQ(blinking->Height, 24);
    EXPECT_GE(blinking->BlinkStart - before, 0u);
    // The two clock readings bracket the constructor's own. Unsigned differences keep the check
    // right even if the clock wraps between them.
    EXPECT_LE(blinking->BlinkStart - before, after - before);
    EXPECT_EQ(blinking->Blink, 0) << "its creator sets Blink";
    EXPECT_EQ(blinking->X, 14.0f);
    EXPECT_EQ(blinking->Y, 314.0f);
}

TEST_F(Pictures, TextureIsDrawnCentredAndTurned) {
    auto s = tsimplesprite::CreateRotated(100, 200, 0.0f, 0.0f, -1.0995574f, TFloatPoint{0.0f, 0.0f}, texture);
    s->X = 100.25f; // the pose uses the exact position
    // The manager caches render states, so fog and Z are switched on first; otherwise the draw
    // would have nothing to switch off and would send no state for them. The Clear that follows
    // drops these two calls from the record.
    manager->SetFogEnable(true);
    manager->SetZEnable(true);
    recorder->Clear();
    s->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Drawn& d = draws[0];
    EXPECT_EQ(d.sprite, texture);
    // Alpha blending off, colour key on, fog off, Z off. The vectors are compared whole, so an
    // extra state or another order fails too.
    EXPECT_EQ(d.statesBefore, (std::vector<std::string>{"27=0", "41=1", "28=0", "7=0"}));
    EXPECT_EQ(d.material.dcvDiffuse.a, 1.0f);
    EXPECT_EQ(d.material.dcvDiffuse.g, 1.0f);
    EXPECT_EQ(d.material.dcvDiffuse.r, 0.0f);
    ASSERT_EQ(d.v.size(), 4u);
    // Vertex 0 is the top left, 1 the top right and 2 the bottom left. World y grows upwards,
    // hence 0 minus 2 for the height.
    EXPECT_EQ(d.v[1].x - d.v[0].x, ScreenToWorldSize(64.0f));
    EXPECT_EQ(d.v[0].y - d.v[2].y, ScreenToWorldHeight(32.0f));
    const D3DMATRIX m = EulerMatrixOffset(0.0f, 0.0f, -1.0995574f, ScreenToWorldX(100.25f), ScreenToWorldY(200.0f), 0);
    EXPECT_EQ(std::memcmp(&d.world, &m, sizeof m), 0);
}

TEST_F(Pictures, TextureWithSizeCodesTakesThePicturesSize) {
    auto s = tsimplesprite::CreateSized(100, 200, -1, -1, TFloatPoint{0.0f, 0.0f}, texture);
    s->Draw();
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].v.size(), 4u);
    EXPECT_EQ(draws[0].v[1].x - draws[0].v[0].x, ScreenToWorldSize(64.0f));
    EXPECT_EQ(draws[0].v[0].y - draws[0].v[2].y, ScreenToWorldHeight(32.0f));
}

TEST_F(Pictures, PlainSurfaceIsCopiedWithItsTopLeftCornerAtThePosition) {
    auto s = tsimplesprite::CreateSized(30, 50, -1, -1, TFloatPoint{0.0f, 0.0f}, surface);
    // The target starts black, so a non-zero pixel below can only come from the picture.
    real->Clear(0, nullptr, platform::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    real->BeginScene();
    s->Draw();
    real->EndScene();
    EXPECT_TRUE(Draws().empty()) << "a plain surface is not drawn by the device";
    const sheetkit::Image image = sheetkit::ReadBack(*lumex);
    // The top-left pixel is the key colour; the rest of the picture is green.
    EXPECT_NE(sheetkit::PixelAt(image, 170 + 1, 50 + 1), 0u);
    // A sprite at x 30 lands in screen column 170, while y stays 50. The 40 by 24 picture
    // therefore ends at offsets 39 and 23, and the probes at 40, -1 and 24 lie just outside it.
    EXPECT_NE(sheetkit::PixelAt(image, 170 + 39, 50 + 23), 0u);
    EXPECT_EQ(sheetkit::PixelAt(image, 170 + 40, 50 + 10), 0u);
    EXPECT_EQ(sheetkit::PixelAt(image, 170 - 1, 50 + 10), 0u);
    EXPECT_EQ(sheetkit::PixelAt(image, 170 + 10, 50 + 24), 0u);
}

TEST_F(Pictures, NoPictureDrawsNothing) {
    auto s = tsimplesprite::CreateBlinking(0, 0, TFloatPoint{0.0f, 0.0f}, -1);
    EXPECT_EQ(s->Width, -1);
    s->Draw();
    EXPECT_TRUE(Draws().empty());
    // A draw without a picture still counts as completed, so the sound request ends here.
    EXPECT_EQ(s->SoundPending, 0);
}

TEST_F(Pictures, SoundIsAskedForUntilADrawCompletes) {
    auto s = tsimplesprite::CreateSized(0, 0, -1, -1, TFloatPoint{0.0f, 0.0f}, texture);
    s->Sound = "chime";
    // The first Move leaves the sprite dormant, and a dormant draw neither shows the picture nor
    // asks for the sound. The second Move starts it.
    s->StartDelay = 2;
    s->Move();
    s->Draw();
    EXPECT_EQ(ChannelsUsed(), 0);
    EXPECT_TRUE(Draws().empty());
    s->Move();
    s->Draw();
    EXPECT_TRUE(JustPlayed("chime"));
    EXPECT_EQ(s->SoundPending, 0);
    // Moves the playing channel off position 0, so JustPlayed can be true again only after a
    // restart.
    AdvanceSound();
    s->Draw();
    EXPECT_FALSE(JustPlayed("chime"));

    // A blinking picture that starts hidden asks again on every hidden frame.
    auto hidden = tsimplesprite::CreateBlinking(0, 0, TFloatPoint{0.0f, 0.0f}, texture);
    hidden->Sound = "chime";
    hidden->Blink = 1;
    hidden->BlinkHidden = 1;
    for (int i = 0; i < 3; ++i) {
        AdvanceSound();
        // Restarting the blink clock on each pass keeps the quarter second from running out, so
        // the sprite stays hidden for all three draws.
        hidden->BlinkStart = platform::timeGetTime();
        recorder->Clear();
        hidden->Draw();
        EXPECT_TRUE(JustPlayed("chime")) << i;
        EXPECT_TRUE(Draws().empty());
        EXPECT_EQ(hidden->SoundPending, 1);
    }
}

TEST_F(Pictures, BlinkTogglesAfterAQuarterSecond) {
    auto s = tsimplesprite::CreateBlinking(0, 0, TFloatPoint{0.0f, 0.0f}, texture);
    s->Blink = 1;
    s->Draw(); // just made: shown
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(s->BlinkHidden, 0);

    // At least 250 ms have passed by the time of the draw, which is just enough to toggle.
    s->BlinkStart = platform::timeGetTime() - 250;
    recorder->Clear();
    s->Draw();
    EXPECT_EQ(s->BlinkHidden, 1);
    EXPECT_TRUE(Draws().empty());
    const std::uint32_t restarted = s->BlinkStart;
    EXPECT_LE(platform::timeGetTime() - restarted, 250u);

    s->Draw(); // within the quarter second: still hidden
    EXPECT_EQ(s->BlinkHidden, 1);
    EXPECT_EQ(s->BlinkStart, restarted);

    s->BlinkStart = platform::timeGetTime() - 1000; // a long pause toggles once only
    s->Draw();
    EXPECT_EQ(s->BlinkHidden, 0);
    EXPECT_EQ(Draws().size(), 1u);

    // Without Blink the clock is never read.
    auto steady = tsimplesprite::CreateBlinking(0, 0, TFloatPoint{0.0f, 0.0f}, texture);
    steady->BlinkStart = platform::timeGetTime() - 1000;
    steady->Draw();
    EXPECT_EQ(steady->BlinkHidden, 0);
}

TEST_F(Pictures, BlinkSurvivesTheClockWrapping) {
    // With the clock at 5000 the offset is 2^32 - 5100, so the shifted clock reads 2^32 - 100.
    const std::uint32_t offset = 0u - platform::timeGetTime() - 100; // 100 ms before the wrap
    platform::SetClockOffset(offset);
    auto s = tsimplesprite::CreateBlinking(0, 0, TFloatPoint{0.0f, 0.0f}, texture);
    s->Blink = 1;
    EXPECT_GT(s->BlinkStart, 0xFFFF0000u);
    // The clock now reads about 300 and BlinkStart about 2^32 - 100. Their unsigned difference is
    // about 400, past the 250 needed, whereas a signed or widened difference would be hugely
    // negative and never toggle.
    platform::SetClockOffset(offset + 400); // the clock reads past the wrap
    s->Draw();
    // The offset is global to the process, so it is put back before the checks and later tests see
    // the normal clock.
    platform::SetClockOffset(0);
    EXPECT_EQ(s->BlinkHidden, 1);
    EXPECT_LT(s->BlinkStart, 0x10000u);
}

} // namespace
