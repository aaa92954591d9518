/*
 * Draws through a tlumexframedevice on the fixture's lumex display and checks the picture pixel by
 * pixel. The copy tests open a scene, paint a block pattern over the play field, read the picture
 * back before and after CopyField and compare the two images. Field coordinates go in and screen
 * coordinates come out, so field x 0 is looked up at screen x 140. The other tests cover a
 * repeated BeginScene and the bell.
 */
#include "shell/lumexframedevice.h"
#include "tests/sheets/sheetkit.h"

#include <gtest/gtest.h>

namespace {

using sheetkit::Image;
using sheetkit::PixelAt;
using sheetkit::ReadBack;

class LumexFrameDevice : public sheetkit::SheetsFixture {
protected:
    // 8-pixel blocks of distinct colours over the play field.
    void PaintField(tframedevice& device) {
        // 45 by 60 blocks of 8 pixels fill the 360 by 480 field. Red grows by 5 per column and
        // green by 4 per row, up to 220 and 236, so neither overflows its byte and no two blocks
        // match.
        for (int by = 0; by < 60; ++by)
            for (int bx = 0; bx < 45; ++bx) {
                const std::uint32_t c = 0xFF000000u | (static_cast<std::uint32_t>(bx * 5) << 16) |
                                        (static_cast<std::uint32_t>(by * 4) << 8) | 0x80u;
                device.FillRect(bx * 8, by * 8, bx * 8 + 8, by * 8 + 8, c);
            }
    }
};

TEST_F(LumexFrameDevice, ShakeCopyMovesTheFieldAsItWasAndKeepsTheUncoveredStrip) {
    tlumexframedevice device(lumex.get());
    device.BeginScene();
    PaintField(device);
    const Image before = ReadBack(*lumex);
    // Source and destination overlap, so a copy that read pixels it had already written would
    // smear the pattern. Field pixel (0,0), at screen (140,0), has to arrive at (145,3).
    device.CopyField(0, 0, FieldWidth, FieldHeight, 5, 3);
    const Image after = ReadBack(*lumex);
    device.EndScene();
    for (int y = 0; y < 477; y += 7)
        for (int x = 0; x < 355; x += 3) ASSERT_EQ(PixelAt(after, 145 + x, 3 + y), PixelAt(before, 140 + x, y)) << x << "," << y;
    for (int y = 0; y < 480; y += 5)
        for (int x = 140; x < 145; ++x) ASSERT_EQ(PixelAt(after, x, y), PixelAt(before, x, y)) << "left strip";
    for (int x = 140; x < 500; x += 5)
        for (int y = 0; y < 3; ++y) ASSERT_EQ(PixelAt(after, x, y), PixelAt(before, x, y)) << "top strip";
}

TEST_F(LumexFrameDevice, NoiseRowsMoveOnlyTheirOwnRow) {
    tlumexframedevice device(lumex.get());
    device.BeginScene();
    PaintField(device);
    const Image before = ReadBack(*lumex);
    // Offset -80 starts its row at screen x 60 and 79 ends its row at x 578, so shifted rows must
    // also reach the screen outside the field's 140 to 499.
    const int offsets[] = {-80, 79, 0, -1};
    for (int r = 0; r < 4; ++r) device.CopyField(0, 100 + r, FieldWidth, 101 + r, offsets[r], 0);
    const Image after = ReadBack(*lumex);
    device.EndScene();
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 360; x += 3) {
            const int to = 140 + x + offsets[r];
            ASSERT_EQ(PixelAt(after, to, 100 + r), PixelAt(before, 140 + x, 100 + r)) << r << " " << x;
        }
    for (int x = 0; x < 640; x += 3) {
        EXPECT_EQ(PixelAt(after, x, 99), PixelAt(before, x, 99));
        EXPECT_EQ(PixelAt(after, x, 104), PixelAt(before, x, 104));
    }
}

TEST_F(LumexFrameDevice, ASecondBeginSceneFailsAndDrawingGoesOn) {
    tlumexframedevice device(lumex.get());
    EXPECT_EQ(device.BeginScene(), 0);
    EXPECT_NE(device.BeginScene(), 0);
    device.Clear(TRect{140, 0, 500, 480}, tframedevice::ClearTarget | tframedevice::ClearZBuffer, 0xFF00FF00u,
                 1.0f, 0);
    EXPECT_EQ(device.EndScene(), 0);
    const Image after = ReadBack(*lumex);
    EXPECT_EQ(PixelAt(after, 300, 200), 0x00FF00u);
    EXPECT_NE(PixelAt(after, 100, 200), 0x00FF00u) << "only the play field is cleared";
    device.Present();
}

TEST_F(LumexFrameDevice, TheBeepRingsTheTerminalBell) {
    tlumexframedevice device(lumex.get());
    testing::internal::CaptureStderr();
    device.Beep();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\a");
}

} // namespace
