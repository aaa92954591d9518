/*
 * Plays the scripted events of the game: StageScript picks a routine by Scene, which picks its
 * rows by Phase and fires those whose frame matches SceneFrame. The rows add sprites to the shared
 * lists, move CameraTarget, start or fade music, and change phase or end the game. A phase change
 * goes through SetupScene, which puts SceneFrame at 0 in the middle of a step, so repeating rows
 * placed after such a change need a lower bound above 0. The order of the random draws is part of
 * the behaviour as well.
 */
#include "shell/stagescript.h"

#include "enemies/enemygenerator.h"
#include "enemies/sugar.h"
#include "enemies/sugarl.h"
#include "enemies/sugarlcreater.h"
#include "enemies/zab.h"
#include "enemies/zabcreater.h"
#include "sheets/bitmapcontroler.h"
#include "shell/cinemascope.h"
#include "shell/mainformstate.h"
#include "shell/randomholder.h"
#include "sound_input/sonveldriver.h"
#include "sprites/ff.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/pointparticle.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"

namespace {

constexpr ext Pi = 3.14159265358979323846264338327950288L;


// Gives -1 without a BitmapControler; CornerCaption then still gets an x, 360 + 1 - 16 = 345.
std::int32_t PictureWidth(std::int32_t sprite) { return BitmapControler ? BitmapControler->GetWidth(sprite) : -1; }
std::int32_t PictureHeight(std::int32_t sprite) { return BitmapControler ? BitmapControler->GetHeight(sprite) : -1; }

// ---- camera rows: only the target moves, the camera eases towards it ----

// Angles in turns of pi.
void TargetAngles(Tmainformstate& form, ext x, ext y, ext z) {
    // The product is formed in extended precision and rounded to float once, when it is stored.
    form.CameraTarget.AngleX = Single(x * Pi);
    form.CameraTarget.AngleY = Single(y * Pi);
    form.CameraTarget.AngleZ = Single(z * Pi);
}

void TargetOffsets(Tmainformstate& form, ext x, ext y, ext z) {
    form.CameraTarget.OffsetX = Single(x);
    form.CameraTarget.OffsetY = Single(y);
    form.CameraTarget.OffsetZ = Single(z);
}

// Adds to the stored target instead of deriving it from the frame, so a turn goes on from wherever
// earlier rows left it, also across a phase change. It has to run once per step: at Pi / 500 a
// full turn takes 1000 steps. The angle is not wrapped here.
void TurnX(Tmainformstate& form, ext step) {
    form.CameraTarget.AngleX = Single(static_cast<ext>(form.CameraTarget.AngleX) + step);
}

// The same accumulation for Y; at -Pi / 1000 a full turn takes 2000 steps.
void TurnY(Tmainformstate& form, ext step) {
    form.CameraTarget.AngleY = Single(static_cast<ext>(form.CameraTarget.AngleY) + step);
}

// ---- recurring objects ----

// A falling star of the far background, one frame in eight.
void Dust() {
    // The chance is drawn first and the other two draws follow only on a 0, so a step uses up
    // either one random number or three.
    const std::int32_t chance = RandomInt(8);
    if (chance != 0) return;
    const float speed = RandomSingle();
    // A draw of 0.5 gives 0.5 * 6 + 2 = 5; the 2 keeps a slow star from hanging still.
    const float vy = Single(static_cast<ext>(speed) * 6 + 2);
    const std::int32_t x = RandomInt(360);
    FarBackground->Add(Make<tpointparticle>(x, 0, TFloatPoint{0.0f, vy}, -1));
}

// A formation; its place plays no part in the spawning.
void Wave(std::int32_t pattern, std::int32_t score) {
    // y is drawn before x, and swapping the lines would hand each number to the other coordinate.
    // Dropping the draws would shift the random numbers of whatever is drawn next.
    const std::int32_t y = RandomInt(480);
    const std::int32_t x = RandomInt(360);
    Effects->Add(Make<tenemygenerator>(x, y, TFloatPoint{0.0f, 0.0f}, pattern, score));
}

// The caption at the bottom right of the field.
void CornerCaption(std::int32_t sprite) {
    // The width right-aligns the caption with a margin of 16: a picture 100 wide starts at 360 -
    // 100 - 16 = 244.
    const std::int32_t w = PictureWidth(sprite);
    auto caption = tsimplesprite::CreateBlinking(360 - w - 16, BottomLineY - 4, TFloatPoint{0.0f, 0.0f}, sprite);
    caption->LifeLimit = 960;
    Effects->Add(std::move(caption));
}

// The panel that names the chapter.
void ChapterPanel(std::int32_t sprite) {
    auto panel = Make<tff>(8, 160, 400, 400, TFloatPoint{0.0f, Single(0.2L)}, 60, sprite);
    panel->StartDelay = 8;
    panel->LifeLimit = 240;
    panel->Style = 2;
    Overlay->Add(std::move(panel));
}

void Letterbox() { Overlay->Add(Make<tcinemascope>(154, 300, tcinemascope::Left)); }

// A fade to black that stays black.
void BlackFade(std::int32_t length, std::int32_t startDelay, tspritelist& list) {
    auto fade = tfullscreenfilter::CreateFadeIn(0xFF000000u, length);
    fade->Hold = 1;
    fade->StartDelay = startDelay;
    list.Add(std::move(fade));
}

void ZabCreater(std::int32_t mode, std::int32_t lifeLimit) {
    auto creater = Make<tzabcreater>(mode);
    creater->LifeLimit = lifeLimit;
    Effects->Add(std::move(creater));
}

// The + 1 means that Lives 0 still earns 76800; Lives 2 gives 3 * 76800 = 230400.
void LivesBonus(Tmainformstate& form) { form.Score += (form.Lives + 1) * 76800; }

void PlayBGMWithIntro(const char* intro, const char* loop) {
    if (SoundDriver) SoundDriver->PlayBGMWithIntro(intro, loop);
}

void PlaySE(const char* key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}

// Music and ambient loop fade out: the music after the given frames, the ambient loop now.
void FadeOutSounds(std::int32_t musicDelay) {
    if (!SoundDriver) return;
    SoundDriver->FadeOutBGMAfter(musicDelay);
    SoundDriver->FadeOutAmbient();
}

// The end of chapters 9 and 00: the field goes dark and the game ends.
void Close(Tmainformstate& form, std::int32_t scene, std::int32_t nextPhase) {
    PlaySE("close");
    form.ClearAllSprites();
    form.ClosingCountdown = 240;
    form.EndGame();
    // The new phase (3 in scene 9, 2 in scene 10) has no case in its timeline, so no row fires
    // again and the closing is not repeated in later steps.
    form.SetupScene(scene, nextPhase);
}

// ---- the timelines; every row reads the frame afresh, since a SetupScene sets it to 0 ----

void Chapter2(Tmainformstate& form) {
    const auto F = [&form] { return form.SceneFrame; };
    switch (form.Phase) {
    case 0: {
        if (F() == 240) {
            TargetAngles(form, 0.25L, 0.05L, -0.05L);
            form.CameraTarget.OffsetX = Single(-5.0L);
            form.CameraTarget.OffsetZ = Single(15.0L);
        }
        // The repeating rows below start at F() >= 1 because of this switch: the fresh 0 is a
        // multiple of 120 and would otherwise launch a wave.
        if (F() == 2280) form.SetupScene(2, 1);
        // The two patterns alternate every 60 frames: 7 at 60, 180 and so on to 660, 6 at 120, 240
        // and so on to 720, six waves each.
        if (F() >= 1 && F() <= 720 && F() % 120 == 0) Wave(6, 100);
        if (F() >= 1 && F() <= 720 && F() % 120 == 60) Wave(7, 100);
        if (F() == 960) {
            Letterbox();
            CornerCaption(Sprite248);
        }
        if (F() == 1020) ChapterPanel(Sprite162);
        if (F() == 1380) ZabCreater(1, 900);
        Dust();
        break;
    }
    case 1:
        if (F() == 1) {
            TargetAngles(form, 0, 0, -1.05L);
            TargetOffsets(form, 13.0L, 4.4L, 15.0L);
        }
        if (F() == 480) {
            PlayBGMWithIntro("bgma_intro", "bgma");
            CornerCaption(Sprite161);
        }
        // Phase 2 takes the same step from its first frame, so the turn does not halt when the
        // boss phase ends.
        if (F() >= 720) TurnY(form, -Pi / 1000);
        break;
    case 2:
        TurnY(form, -Pi / 1000);
        // One-time work of the clear sequence. Music and picture both wait 420 frames before they
        // start to fade, and the black takes 420 more, so it is full about 840 frames from here.
        if (F() == 1) {
            LivesBonus(form);
            form.ShowBattleReport(420);
            FadeOutSounds(420);
            BlackFade(420, 420, *Effects);
        }
        // The second black goes to Overlay, the list that also holds the panels, while the first
        // one went to Effects. It has 120 frames before the game ends and needs 60.
        if (F() == 1020) BlackFade(60, 0, *Overlay);
        if (F() == 1140) {
            form.Cleared = 1;
            form.EndGame();
        }
        break;
    default:
        break;
    }
}

void Chapter6(Tmainformstate& form) {
    const auto F = [&form] { return form.SceneFrame; };
    switch (form.Phase) {
    case 0:
        if (F() == 720) {
            TargetAngles(form, 0.4L, 0, 0);
            TargetOffsets(form, 2.0L, 0, 0);
        }
        if (F() == 1440) {
            TargetAngles(form, 0.15L, 0, 0);
            TargetOffsets(form, 2.0L, 0, 8.0L);
        }
        if (F() == 2160) {
            TargetAngles(form, 0.35L, 0, 0);
            TargetOffsets(form, 2.0L, 0, 8.0L);
        }
        // Goes from phase 0 straight to 2; this chapter has no rows for phase 1.
        if (F() == 2880) form.SetupScene(6, 2);
        break;
    case 2:
        if (F() == 60) BlackFade(60, 0, *Overlay);
        if (F() == 180) {
            // The run ends as not cleared here, unlike the last phase of chapters 2 and 8, and
            // without a lives bonus or battle report.
            form.Cleared = 0;
            form.EndGame();
        }
        break;
    default:
        break;
    }
}

void Chapter8(Tmainformstate& form) {
    const auto F = [&form] { return form.SceneFrame; };
    switch (form.Phase) {
    case 0: {
        // Camera rows (offset Z 0), then the switch to the boss.
        struct trow {
            std::int32_t frame;
            ext x, y, z;
        };
        static constexpr trow kCamera[] = {
            {720, 0.3L, 0, 0.05L},       {1440, 0, 0, -0.1L},         {2160, 0.35L, 0.2L, 0.1L},
            {2880, 0.25L, 0, -0.05L},    {3600, 0.05L, 0.15L, -0.1L}, {4320, 0.05L, -0.35L, -0.3L},
        };
        // The frames in the table are distinct, so at most one row applies in a step. OffsetX and
        // OffsetY keep their values, as the rows cover only the angles and OffsetZ.
        for (const trow& row : kCamera)
            if (F() == row.frame) {
                TargetAngles(form, row.x, row.y, row.z);
                form.CameraTarget.OffsetZ = 0.0f;
            }
        // The rows below then see 0 in this step, and none of them matches it: their frames and
        // lower bounds all lie above 0.
        if (F() == 5280) form.SetupScene(8, 1);

        if (F() == 2) ZabCreater(1, 1080);
        if (F() == 1260) {
            Letterbox();
            CornerCaption(Sprite222);
        }
        if (F() == 1320) ChapterPanel(Sprite163);
        // Makes 28 entries, one every 40 frames. The side is drawn first, then x: kind 8 starts at
        // 48 to 182 and kind 9 at 178 to 312, so the two bands overlap slightly in the middle.
        if (F() >= 1680 && F() <= 2760 && F() % 40 == 0) {
            const std::int32_t r = RandomInt(2);
            if (r == 0) {
                const std::int32_t x = RandomInt(135) + 48;
                Enemies->Add(Make<tsugar>(x, 0, 0, 8));
            } else if (r == 1) {
                const std::int32_t x = 360 - 48 - RandomInt(135);
                Enemies->Add(Make<tsugar>(x, 0, 0, 9));
            }
        }
        // Fires at 2880, 3060 and 3240. The argument 64 * i runs from 0 to 960, which spreads the
        // sixteen entries evenly over 1024.
        if (F() >= 2880 && F() <= 3360 && F() % 180 == 0)
            for (std::int32_t i = 0; i < 16; ++i) Enemies->Add(tsugar::CreateRingEntry(10, 64 * i, 0));
        if (F() == 3420) ZabCreater(0, 660);
        static constexpr std::int32_t kCubes[][2] = {{4200, 1}, {4440, 0}, {4680, 1}, {4740, 0}};
        for (const auto& cubes : kCubes)
            if (F() == cubes[0]) Effects->Add(Make<tsugarlcreater>(cubes[1]));
        // Eight of them, at 5040, 5048 and so on to 5096. The offset of 20 keeps them off the left
        // and top edges, and y is again drawn before x.
        if (F() >= 5040 && F() <= 5100 && F() % 8 == 0) {
            const std::int32_t y = RandomInt(460) + 20;
            const std::int32_t x = RandomInt(340) + 20;
            Enemies->Add(Make<tzab>(x, y, 0));
        }
        break;
    }
    case 1:
        if (F() == 480) {
            if (SoundDriver) SoundDriver->PlayAmbient(""); // stops the ambient loop
            PlayBGMWithIntro("bgma_intro", "bgma");
            CornerCaption(Sprite161);
        }
        if (F() == 1920) {
            TargetAngles(form, -0.15L, -0.7L, 0);
            form.CameraTarget.OffsetZ = Single(-5.0L);
        }
        if (F() == 2880) {
            TargetAngles(form, 0.4L, -0.5L, -0.35L);
            form.CameraTarget.OffsetZ = Single(-5.0L);
        }
        // The pose set at 2880 gets 961 frames to ease in before the steady turn starts from its
        // 0.4 pi.
        if (F() >= 3841) TurnX(form, Pi / 500);
        break;
    case 2:
        TurnX(form, Pi / 500);
        if (F() == 1) {
            LivesBonus(form);
            struct tcaption {
                std::int32_t sprite, y, startDelay;
            };
            const tcaption captions[] = {
                {Sprite277, 256, 360}, {Sprite278, 276, 420}, {Sprite279, 296, 480}, {Sprite280, 316, 540}};
            // Each line is centred by its own width, so one 200 wide starts at x 80. They stand 20
            // apart and start 60 frames after one another. The report and the fades below wait 840
            // frames, against 420 in chapter 2, which leaves time for these lines.
            for (const tcaption& c : captions) {
                const std::int32_t w = PictureWidth(c.sprite);
                const std::int32_t h = PictureHeight(c.sprite);
                auto caption = Make<tff>((360 - w) / 2, c.y, w, h, TFloatPoint{0.0f, 0.0f}, 64, c.sprite);
                caption->Style = 2;
                caption->StartDelay = c.startDelay;
                caption->LifeLimit = 660;
                Overlay->Add(std::move(caption));
            }
            form.ShowBattleReport(840);
            FadeOutSounds(840);
            BlackFade(420, 840, *Effects);
        }
        if (F() == 1440) BlackFade(60, 0, *Overlay);
        if (F() == 1560) {
            form.Cleared = 1;
            form.EndGame();
        }
        break;
    default:
        break;
    }
}

void Chapter9(Tmainformstate& form) {
    const auto F = [&form] { return form.SceneFrame; };
    switch (form.Phase) {
    case 0:
        if (F() == 1) Letterbox();
        if (F() == 61) ChapterPanel(Sprite295);
        if (F() == 360) {
            CornerCaption(Sprite119);
            PlayBGMWithIntro("bgmb_intro", "bgmb");
        }
        // The first targets are an eighth of the sum of the current camera value and the pose that
        // the row at 480 sets. From AngleX 0 this gives 0.4 pi / 8 = 0.05 pi, so the camera makes
        // a small move first and the full one later.
        if (F() == 1) {
            form.CameraTarget.AngleX = Single((static_cast<ext>(form.Camera.AngleX) + 0.4L * Pi) / 8);
            form.CameraTarget.AngleY = Single((static_cast<ext>(form.Camera.AngleY) - 0.2L * Pi) / 8);
            form.CameraTarget.AngleZ = 0.0f;
            form.CameraTarget.OffsetX = 0.0f;
            form.CameraTarget.OffsetY = 0.0f;
            form.CameraTarget.OffsetZ = Single((static_cast<ext>(form.Camera.OffsetZ) + 5.0L) / 8);
        }
        if (F() == 480) {
            TargetAngles(form, 0.4L, -0.2L, 0);
            TargetOffsets(form, 0, 0, 5.0L);
        }
        // Only X accumulates. Y and Z are fixed targets written again in each step, so they
        // replace the pose of 480 and the camera eases to them while X keeps turning.
        if (F() >= 960) {
            TurnX(form, Pi / 500);
            form.CameraTarget.AngleY = Single(-0.5L * Pi);
            form.CameraTarget.AngleZ = Single(-0.55L * Pi);
        }
        // Stands before the spawning row, so the step that switches to the boss reads 0 there and
        // makes no wave.
        if (F() == 4320) form.SetupScene(9, 1);
        // The cadence follows the game's frame counter, the span the scene's.
        if (F() >= 360 && F() <= 4320) {
            // Level 0 gets a wave every 60 frames and level 1 every 120; with another value none
            // comes. Each call takes the next RandomHolder value, so changing the cadence also
            // changes which pattern appears when.
            if (Level == 0 && form.FrameCount % 60 == 0) SpawnRandomWave(form, 100);
            if (Level == 1 && form.FrameCount % 120 == 0) SpawnRandomWave(form, 100);
        }
        break;
    case 1:
        // Set as the boss appears: a game lost to it still counts as cleared.
        if (F() == 1) form.Cleared = 1;
        if (F() >= 1) {
            TurnX(form, Pi / 500);
            form.CameraTarget.AngleY = Single(-0.38L * Pi);
            form.CameraTarget.AngleZ = Single(-0.55L * Pi);
        }
        // During the boss the waves carry a score of 0 and come less often: every 240 frames
        // instead of 60 on level 0, every 360 instead of 120 on level 1.
        if (Level == 0 && form.FrameCount % 240 == 0) SpawnRandomWave(form, 0);
        if (Level == 1 && form.FrameCount % 360 == 0) SpawnRandomWave(form, 0);
        break;
    case 2:
        TurnX(form, Pi / 500);
        if (F() == 240) {
            // The bonus is added before Close, which ends the game.
            LivesBonus(form);
            Close(form, 9, 3);
        }
        break;
    default:
        break;
    }
}

void Chapter00(Tmainformstate& form) {
    switch (form.Phase) {
    case 0:
        if (form.SceneFrame == 1) CornerCaption(Sprite119);
        break;
    case 1:
        // Closes after the same 240 frames as chapter 9, but adds no lives bonus.
        if (form.SceneFrame == 240) Close(form, 10, 2);
        break;
    default:
        break;
    }
}

void Course2(Tmainformstate& form) {
    Dust();
    // One copy of the frame is enough here, since no row of this routine calls SetupScene.
    const std::int32_t F = form.SceneFrame;
    if (F % 600 != 0) return;
    // Up to 1800 each multiple of 600 brings three formations at once; from 2400 on it brings a
    // single tsugarl.
    if (F < 2400) {
        Wave(5, 0);
        Wave(2, 0);
        Wave(3, 0);
    } else {
        // The corner and everything else come from its own draws.
        Enemies->Add(Make<tsugarl>(tsugarl::FromCorner{}, 0, 0, TFloatPoint{0.0f, 0.0f}, 0, 0));
    }
}

void Course1(Tmainformstate& form) {
    Dust();
    const std::int32_t F = form.SceneFrame;
    if (F < 2400 && F % 240 == 0) Wave(5, 0);
    // The last formation comes at 2160. The first multiple of 360 from 2400 on is 2520, so this
    // row starts there and leaves a gap of 360 frames.
    if (F >= 2400 && F % 360 == 0) Enemies->Add(Make<tsugarl>(tsugarl::Directed{}, 3, -70, -128, 320));
}

} // namespace

void SpawnRandomWave(Tmainformstate& form, std::int32_t score) {
    // Without a RandomHolder p is -1 and fails the range test. Wave makes its two position draws
    // only for a valid pattern.
    const std::int32_t p = form.RandomHolder ? form.RandomHolder->Next() : -1;
    if (p >= 0 && p <= 7) Wave(p, score);
}

void StageScript(Tmainformstate& form) {
    // Scene 1 has nothing but falling stars in phase 0, and a scene without a case does nothing.
    switch (form.Scene) {
    case -2:
        Course2(form);
        break;
    case -1:
        Course1(form);
        break;
    case 1:
        if (form.Phase == 0) Dust();
        break;
    case 2:
        Chapter2(form);
        break;
    case 6:
        Chapter6(form);
        break;
    case 8:
        Chapter8(form);
        break;
    case 9:
        Chapter9(form);
        break;
    case 10:
        Chapter00(form);
        break;
    default:
        break;
    }
}
