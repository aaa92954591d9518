// The timeline inside the per-frame routine: the frame counter it sees after a scene change from
// outside, and the freeze, which delays its events without skipping any.
#include "shell/stagescript.h"
#include "tests/shell/framekit.h"

namespace {

class tscriptform : public framekit::tframeform {
public:
    void StageScript() override { ::StageScript(*this); }
    void SetupScene(std::int32_t scene, std::int32_t phase) override {
        Scene = scene;
        Phase = phase;
        SceneFrame = 0;
    }
};

class TimelineFrame : public framekit::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        form = std::make_unique<tscriptform>();
        mainform = form.get();
    }
};

TEST_F(TimelineFrame, FirstStepAfterASceneChangeSeesFrameOne) {
    form->SetupScene(9, 1);
    form->GameTick();
    EXPECT_EQ(form->SceneFrame, 1);
    EXPECT_EQ(form->Cleared, 1) << "the row of frame 1 fired in the first step";
}

TEST_F(TimelineFrame, FreezeDelaysTheEventsWithoutSkippingThem) {
    form->SetupScene(6, 0);
    form->SceneFrame = 700;
    int frozen = 0, firedAt = -1;
    for (int tick = 1; tick <= 60 && firedAt < 0; ++tick) {
        if (tick == 5) form->Freeze = 11;
        form->GameTick();
        if (form->IsFrozen()) ++frozen;
        if (form->CameraTarget.OffsetX == 2.0f) firedAt = tick;
    }
    EXPECT_EQ(frozen, 10);
    EXPECT_EQ(firedAt, 20 + frozen) << "F 720 came 10 frames late";
    EXPECT_EQ(form->SceneFrame, 720);
}

} // namespace
