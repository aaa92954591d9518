/*
 * Runs the scene set-up for many pairs of scene and phase and checks what it leaves behind. A test
 * calls SetupScene on the fixture's form, then reads the results from the form's fields, the
 * global sprite lists and picture indices, the sound driver and the recorded device calls. One
 * group covers pictures, sounds and settings, which follow a change of scene; the other covers the
 * objects, fog, camera, music and random draws of single steps. Lists, music and recorder carry
 * over from one set-up to the next, so the loops clear them between rows where leftovers would
 * count.
 */
#include "scenekit.h"

#include "enemies/ring.h"
#include "enemies/sugarp.h"

#include "shell/sceneincrementer.h"
#include "support/rand_mt_d5.h"

#include <cmath>

using namespace scenekit;

namespace {

// Kept in long double so that a product with pi is rounded only once, when it is turned into a
// float.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

float PiTimes(float k) { return static_cast<float>(kPi * k); }

using Strings = std::vector<std::string>;

// The index is held by pointer because the variable gets its value only when a set-up runs.
struct tpicture {
    std::int32_t* index;
    std::int32_t width, height;
    bool texture;
};

// ---- the resource swap ----

class SceneResources : public SceneFixture {
protected:
    void ExpectLoaded(const std::vector<tpicture>& pictures) {
        for (const tpicture& p : pictures) {
            // A fatal assertion here leaves only this helper, not the calling test. It stops the
            // size checks from running on a picture that wasn't loaded.
            ASSERT_GE(*p.index, 4095);
            EXPECT_EQ(manager->GetWidth(*p.index), p.width);
            EXPECT_EQ(manager->GetHeight(*p.index), p.height);
            // The flag must match both ways: a picture listed with false must have no texture at
            // all.
            EXPECT_EQ(manager->TextureOf(*p.index) != nullptr, p.texture);
        }
    }
};

TEST_F(SceneResources, TitlePicturesTakeConsecutiveIndicesAndGoWithTheScene) {
    form.SetupScene(-5, 0);
    // Only three of the eight pictures are measured; the others are covered by the check of
    // consecutive indices below.
    ExpectLoaded({{&Sprite260, 320, 36, false}, {&Sprite266, 320, 60, false}, {&Sprite287, 512, 512, true}});
    const std::int32_t first = Sprite260;
    // Copies of the values, because the variables themselves go back to -1 when the scene is left
    // and the old indices are still needed then.
    const std::int32_t run[] = {Sprite260, Sprite261, Sprite262, Sprite263, Sprite264, Sprite265, Sprite266, Sprite287};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(run[k], first + k);

    form.SetupScene(-3, 0);
    // The manager reports a width of -1 for an index that it has freed.
    for (const std::int32_t index : run) EXPECT_EQ(manager->GetWidth(index), -1);
    EXPECT_EQ(Sprite260, -1);
    EXPECT_EQ(Sprite287, -1);
}

TEST_F(SceneResources, CoursePicturesArePlainSurfacesAndAreSwappedFreeFirst) {
    form.SetupScene(-2, 0);
    ExpectLoaded({{&Sprite232, 328, 48, false}, {&Sprite236, 328, 48, false}, {&Sprite140, 360, 480, false},
                  {&Sprite192, 64, 48, false}, {&Sprite210, 64, 48, false}});
    // The pictures of the other course stay unloaded.
    EXPECT_EQ(Sprite212, -1);
    const std::int32_t tile = Sprite140, course = Sprite192, caption = Sprite232;

    // The shared pictures are freed before the next course loads them, so they come back under
    // new indices.
    form.SetupScene(-1, 0);
    EXPECT_EQ(Sprite232, -1);
    EXPECT_EQ(manager->GetWidth(caption), -1);
    EXPECT_EQ(manager->GetWidth(tile), -1);
    EXPECT_EQ(manager->GetWidth(course), -1);
    ExpectLoaded({{&Sprite212, 328, 48, false}, {&Sprite218, 328, 48, false}, {&Sprite140, 360, 480, false},
                  {&Sprite192, 64, 48, false}});
    // A larger index proves a fresh load; equal values would mean that the old picture had been
    // kept.
    EXPECT_GT(Sprite140, tile);
    EXPECT_GT(Sprite192, course);
}

TEST_F(SceneResources, ChapterPictures) {
    // Loaded by the fixture and not by a scene, so its index has to survive the change to scene 2.
    const std::int32_t floor = Sprite250;
    form.SetupScene(2, 0);
    EXPECT_EQ(Sprite250, floor); // loaded once at start-up: kept
    ExpectLoaded({{&Sprite140, 360, 480, false}});
    form.SetupScene(8, 0);
    // Chapter 2 frees the start-up floor texture too.
    EXPECT_EQ(Sprite250, -1);
    EXPECT_EQ(Sprite140, -1);
    ExpectLoaded({{&Sprite220, 256, 256, true}});
    form.SetupScene(9, 0);
    // Scene 9 has no pictures of its own, so entering it only frees those of scene 8.
    EXPECT_EQ(Sprite220, -1);
}

TEST_F(SceneResources, MenuPicturesAndNothingForScenesWithoutPictures) {
    form.SetupScene(-4, 0);
    ExpectLoaded({{&Sprite290, 192, 396, false}, {&Sprite291, 192, 396, false}, {&Sprite140, 360, 480, false}});
    form.SetupScene(4, 0);
    EXPECT_EQ(Sprite290, -1);
    EXPECT_EQ(Sprite140, -1);
    const std::int32_t next = manager->NextIndex;
    // None of these scenes loads a picture. NextIndex moves on with each load, so finding it
    // unchanged after the whole run proves that for all nine.
    for (const std::int32_t scene : {1, 6, 9, 10, 0, 3, 5, 7, -3}) form.SetupScene(scene, 0);
    EXPECT_EQ(manager->NextIndex, next);
}

// Compares the indices, the next free index and the sound count before and after two phase
// changes. A picture freed and loaded again would get a new index, so it would show up here even
// if the picture looked the same.
TEST_F(SceneResources, PhaseChangesNeitherFreeNorLoad) {
    for (const std::int32_t scene : {-5, -4, -2, -1, 2, 8}) {
        SCOPED_TRACE(scene);
        form.SetupScene(scene, 0);
        std::vector<std::int32_t> before;
        for (std::int32_t* index : ScenePictureIndices()) before.push_back(*index);
        const std::int32_t next = manager->NextIndex;
        const std::int32_t sounds = driver->SoundCount();
        form.SetupScene(scene, 1);
        form.SetupScene(scene, 2);
        std::vector<std::int32_t> after;
        for (std::int32_t* index : ScenePictureIndices()) after.push_back(*index);
        EXPECT_EQ(after, before);
        EXPECT_EQ(manager->NextIndex, next);
        EXPECT_EQ(driver->SoundCount(), sounds);
        EXPECT_EQ(form.Scene, scene);
        EXPECT_EQ(form.Phase, 2);
        EXPECT_EQ(form.PrevScene, scene);
        // Drops the objects of this scene so that they don't pile up under those of the next.
        form.ClearAllSprites();
    }
}

TEST_F(SceneResources, SoundsAreRegisteredOnceAndFillTheBankExactly) {
    // The start-up's 53 sounds: the four the scenes play and 49 others.
    const std::vector<std::uint8_t> wave = SilentWave();
    for (int i = 0; i < 49; ++i)
        ASSERT_TRUE(driver->AddSound(wave.data(), static_cast<std::int32_t>(wave.size()), "se" + std::to_string(i)));
    ASSERT_EQ(driver->SoundCount(), 53);

    // The order of the rows matters, since a key counts as added only the first time. Scene 1
    // registers the bgmb pair, so scenes 4 and 6 add nothing after it, and the second visits to -3
    // and 8 add nothing either.
    const struct {
        std::int32_t scene;
        Strings added;
    } rows[] = {
        {-3, {"selectbgm"}},
        {1, {"bgmb_intro", "bgmb"}},
        {4, {}},
        {2, {"bgm1_intro", "bgm1", "bgma_intro", "bgma"}},
        {8, {"bgm2_intro", "bgm2", "anbient0"}},
        {6, {}},
        {9, {}},
        {10, {"resonance"}},
        {-3, {}},
        {8, {}},
    };
    int count = 53;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scene);
        form.SetupScene(row.scene, 0);
        count += static_cast<int>(row.added.size());
        EXPECT_EQ(driver->SoundCount(), count);
        // New sounds go to the end of the bank in the order listed. After scene 2 the count is 60,
        // so its four keys must have the indices 56 to 59.
        for (std::size_t k = 0; k < row.added.size(); ++k)
            EXPECT_EQ(driver->IndexOfSound(row.added[k]), count - static_cast<int>(row.added.size()) + static_cast<int>(k));
        form.ClearAllSprites();
    }
    // The eleven scene keys on top of 53 make 64, which must be the size of the bank. One more
    // start-up sound or scene key would no longer fit.
    EXPECT_EQ(driver->SoundCount(), tsonveldriver::kBankSize);
    for (const std::string& key : SceneSoundKeys()) EXPECT_TRUE(driver->HasSound(key)) << key;
}

// ---- the menu's settings ----

TEST_F(SceneResources, MenuReadsLevelAndNameAndWritesTheLevelBackWhenLeft) {
    // With no level in the file, or one that isn't a number, the level is 1, while a number other
    // than 0 and 1 becomes 0. The name is kept with its spaces, and a missing name gives an empty
    // one.
    const struct {
        const char* settings;
        std::int32_t level;
        const char* name;
    } rows[] = {
        {"", 1, ""},
        {"level,0\nscorename,ACE\n", 0, "ACE"},
        {"level,1\nscorename,  two words \n", 1, "  two words "},
        // A replay keeps only 0 and 1 and reads any other level as 0.
        {"level,2\n", 0, ""},
        {"level,-1\n", 0, ""},
        {"level,x\n", 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        Settings(row.settings);
        // Values that no row expects, so a field that the menu fails to set can't pass by chance.
        Level = 7;
        form.ScoreName = "old";
        form.SetupScene(-4, 0);
        EXPECT_EQ(Level, row.level);
        EXPECT_EQ(form.ScoreName, row.name);
        form.SetupScene(-4, 1); // a phase change reads nothing
        // Leaves the menu, so that the next row enters it as a new scene and reads the settings
        // again.
        form.SetupScene(0, 0);
        form.ClearAllSprites();
    }

    Settings("level,1\nscorename,ACE\n");
    form.SetupScene(-4, 0);
    // Plays the part of a choice made in the menu. The file must still say 1 after the phase
    // change and take the 0 only when the scene is left.
    Level = 0;
    form.SetupScene(-4, 1);
    EXPECT_NE(SettingsText().find("level,1"), std::string::npos);
    form.SetupScene(2, 0);
    EXPECT_NE(SettingsText().find("level,0"), std::string::npos);
    // The old level must be gone, so the line was replaced and not added a second time, and the
    // name must have survived the rewrite.
    EXPECT_EQ(SettingsText().find("level,1"), std::string::npos);
    EXPECT_NE(SettingsText().find("scorename,ACE"), std::string::npos);
    Level = 1;
    form.SetupScene(8, 0); // only the menu writes
    EXPECT_NE(SettingsText().find("level,0"), std::string::npos);
}

// ---- the steps of every scene and phase ----

class SceneSteps : public SceneFixture {};

// Scene 7 with phase 3 adds no fog states and no scenery of its own, so what remains is the work
// done for every call.
TEST_F(SceneSteps, EveryCallSetsTheFieldsClearsTheTextureAndPlaysBlank) {
    form.SceneFrame = 500;
    form.SetupScene(7, 3);
    EXPECT_EQ(form.Scene, 7);
    EXPECT_EQ(form.Phase, 3);
    EXPECT_EQ(form.PrevScene, 7);
    EXPECT_EQ(form.SceneFrame, 0);
    ASSERT_FALSE(recorder->calls.empty());
    // The texture has to be cleared before any other device call of the set-up. This relies on the
    // fixture having emptied the recorder.
    EXPECT_EQ(recorder->calls.front(), "TEX 0");
    EXPECT_EQ(driver->ChannelKey(0), "blank");
    EXPECT_TRUE(Playing(0));
    EXPECT_EQ(FogStates(), Strings{});
    // A count can't be negative, so a sum of 0 means that all four lists are empty.
    EXPECT_EQ(Effects->Count() + Overlay->Count() + FarBackground->Count() + NearBackground->Count(), 0);
}

// What one set-up must leave behind. Empty fog means that no fog state may reach the device, and
// empty music that the music channel must be silent with no loop part waiting.
struct tsteprow {
    std::int32_t scene, phase;
    Strings fog;
    // The two types order their members differently: a camera starts with its offsets, a target
    // with its angles. Scene 2 therefore writes one view as {11.5, 0, 20, 0, 0, -0.05} and as {0,
    // 0, -0.05, 11.5, 0, 20}.
    TCamera camera;
    TCameraTarget target;
    Strings far, near;
    const char* music; // on the music channel, playing once
    const char* loop;  // the pending loop part
};

TEST_F(SceneSteps, FogCameraSceneryAndMusicOfTheChapters) {
    const TCamera zero{0, 0, 0, 0, 0, 0};
    const TCameraTarget zeroTarget{0, 0, 0, 0, 0, 0};
    // The fog strings are compared in order too: scene 2 sets the range before the colour, the
    // other scenes with fog set the colour first. A zero camera beside a target that isn't zero
    // means that the set-up gives only the target and leaves the camera where it was.
    const tsteprow rows[] = {
        {2, 0, {"start=15", "end=40", "colour=0x0"}, {11.5f, 0, 20.0f, 0, 0, -0.05f},
         {0, 0, -0.05f, 11.5f, 0, 20.0f}, {"tile"}, {"tube"}, "bgm1_intro", "bgm1"},
        {4, 0, {"colour=0x0", "start=25", "end=45"}, zero, {PiTimes(0.55f), PiTimes(-0.05f), 0, 0, 0, 0}, {},
         {"board"}, "bgmb_intro", "bgmb"},
        {6, 0, {"colour=0x0", "start=25", "end=45"}, {1.0f, 0, 0, PiTimes(0.45f), PiTimes(-0.05f), 0},
         {PiTimes(0.45f), PiTimes(-0.05f), 0, 1.0f, 0, 0}, {}, {"slot"}, "bgmb_intro", "bgmb"},
        {8, 0, {"colour=0x0", "start=15", "end=40"}, zero, {PiTimes(0.25f), 0, PiTimes(-0.05f), 0, 0, 0}, {},
         {"tube", "board"}, "bgm2_intro", "bgm2"},
        {9, 0, {"colour=0x33", "start=25", "end=45"}, {0, 0, 25.0f, 0, 0, PiTimes(0.8f)},
         {0, 0, PiTimes(0.8f), 0, 0, 25.0f}, {}, {"slot", "board"}, "", ""},
        {10, 0, {"colour=0x0", "start=25", "end=45"}, zero, {PiTimes(0.4f), PiTimes(-0.2f), 0, 0, 0, 5.0f},
         {"gradation"}, {}, "", ""},
        {1, 0, {}, zero, zeroTarget, {}, {}, "", ""},
    };
    for (const tsteprow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.scene << "," << row.phase);
        // Each row starts from the same view, a fog colour that no scene uses and silence.
        // Otherwise a value left by the row before could pass for one set by this row.
        form.Camera = zero;
        form.CameraTarget = zeroTarget;
        form.FogColor = form.FogColorTarget = 0x12345678u;
        driver->StopMusic();
        recorder->Clear();
        form.SetupScene(row.scene, row.phase);

        EXPECT_EQ(FogStates(), row.fog);
        if (!row.fog.empty()) {
            // The form's fields carry full alpha while the device gets the bare colour: scene 9
            // stores 0xFF000033 but sends 0x33.
            const std::uint32_t colour = row.scene == 9 ? 0xFF000033u : 0xFF000000u;
            EXPECT_EQ(form.FogColor, colour);
            EXPECT_EQ(form.FogColorTarget, colour);
        }
        // Angles may come from a product with pi, so they are compared with a small tolerance.
        // Offsets are plain constants and have to match exactly.
        EXPECT_FLOAT_EQ(form.Camera.AngleX, row.camera.AngleX);
        EXPECT_FLOAT_EQ(form.Camera.AngleY, row.camera.AngleY);
        EXPECT_FLOAT_EQ(form.Camera.AngleZ, row.camera.AngleZ);
        EXPECT_EQ(form.Camera.OffsetX, row.camera.OffsetX);
        EXPECT_EQ(form.Camera.OffsetY, row.camera.OffsetY);
        EXPECT_EQ(form.Camera.OffsetZ, row.camera.OffsetZ);
        EXPECT_FLOAT_EQ(form.CameraTarget.AngleX, row.target.AngleX);
        EXPECT_FLOAT_EQ(form.CameraTarget.AngleY, row.target.AngleY);
        EXPECT_FLOAT_EQ(form.CameraTarget.AngleZ, row.target.AngleZ);
        EXPECT_EQ(form.CameraTarget.OffsetX, row.target.OffsetX);
        EXPECT_EQ(form.CameraTarget.OffsetY, row.target.OffsetY);
        EXPECT_EQ(form.CameraTarget.OffsetZ, row.target.OffsetZ);
        EXPECT_EQ(Classes(*FarBackground), row.far);
        EXPECT_EQ(Classes(*NearBackground), row.near);
        if (!*row.music) {
            EXPECT_FALSE(Playing(kMusic));
        }
        // The introduction plays once on the music channel while the loop part is already bound to
        // its own channel, silent. The driver remembers its key as the pending loop.
        if (*row.music) {
            EXPECT_EQ(BoundKey(kMusic), row.music);
            EXPECT_TRUE(Playing(kMusic));
            EXPECT_FALSE(Looping(kMusic));
            EXPECT_EQ(BoundKey(kLoop), row.loop);
            EXPECT_FALSE(Playing(kLoop));
        }
        EXPECT_EQ(driver->PendingLoopKey(), row.loop);
        form.ClearAllSprites();
    }
}

TEST_F(SceneSteps, TheSceneryObjectsCarryTheirTextures) {
    form.SetupScene(2, 0);
    auto tiles = Members<tvscrollbackground>(*FarBackground);
    ASSERT_EQ(tiles.size(), 1u);
    // Read after the set-up, since scene 2 has only just loaded this picture and its index isn't
    // fixed.
    EXPECT_EQ(tiles[0]->Sprite, Sprite140);
    EXPECT_EQ(tiles[0]->X, 0.0f);
    EXPECT_EQ(tiles[0]->Y, 0.0f);
    EXPECT_EQ(tiles[0]->Velocity.Y, 0.05f);
    auto tube = Members<tvscrollbackgroundtube>(*NearBackground);
    ASSERT_EQ(tube.size(), 1u);
    EXPECT_EQ(tube[0]->SegmentShape, 1);
    EXPECT_EQ(tube[0]->FaceTextures, (std::array<std::int32_t, 4>{Sprite250, Sprite250, Sprite250, Sprite250}));
    EXPECT_EQ(tube[0]->Velocity3D.Y, -0.6f);
    form.ClearAllSprites();

    form.SetupScene(8, 0);
    // The old pointers died with the clear, so the members are collected again.
    tube = Members<tvscrollbackgroundtube>(*NearBackground);
    ASSERT_EQ(tube.size(), 1u);
    // Only the last of the four faces is checked: it takes the picture that belongs to scene 8.
    EXPECT_EQ(tube[0]->FaceTextures[3], Sprite220);
    auto boards = Members<tvscrollbackgroundflatboard>(*NearBackground);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0]->X, 180.0f);
    EXPECT_EQ(boards[0]->Y, 240.0f);
    EXPECT_EQ(boards[0]->Velocity.Y, 8.0f);
    EXPECT_EQ(boards[0]->Height, 16);
    // Blue is what separates the boards: 0 in scene 8 and 1 in scene 4.
    EXPECT_EQ(boards[0]->Colour.B, 0.0f);
    EXPECT_EQ(boards[0]->Colour.R, 1.0f);
    form.ClearAllSprites();

    form.SetupScene(4, 0);
    EXPECT_EQ(Members<tvscrollbackgroundflatboard>(*NearBackground)[0]->Colour.B, 1.0f);
    form.ClearAllSprites();

    form.SetupScene(6, 0);
    auto slot = Members<tvscrollbackgroundslot>(*NearBackground);
    ASSERT_EQ(slot.size(), 1u);
    // Scene 6 uses one model and scene 9 the other. The later check that the two differ keeps
    // these comparisons from passing when both hold the same number.
    EXPECT_EQ(slot[0]->ModelSlot, Model104);
    EXPECT_EQ(slot[0]->Velocity.Y, 20.0f);
    EXPECT_EQ(slot[0]->TargetSpeed.Y, 0.0f);
    form.ClearAllSprites();

    form.SetupScene(9, 0);
    slot = Members<tvscrollbackgroundslot>(*NearBackground);
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_EQ(slot[0]->ModelSlot, Model103);
    EXPECT_NE(Model103, Model104);
    EXPECT_EQ(slot[0]->Velocity.Y, 2.0f);
    EXPECT_EQ(slot[0]->TargetSpeed.Y, 32.0f);
}

TEST_F(SceneSteps, PhasesWithoutStepsAndTheMusicOfLaterPhases) {
    form.SetupScene(2, 0);
    form.ClearAllSprites();
    // The fog of phase 0 is already recorded, so it is dropped to leave only what phase 2 sends.
    recorder->Clear();
    form.SetupScene(2, 2); // only the fog range
    EXPECT_EQ(FogStates(), (Strings{"start=15", "end=40"}));
    EXPECT_EQ(Effects->Count() + Enemies->Count() + NearBackground->Count(), 0);

    form.SetupScene(6, 0);
    form.ClearAllSprites();
    // A copy, to show that neither later phase resets the view.
    const TCamera camera = form.Camera;
    recorder->Clear();
    for (const std::int32_t phase : {1, 2}) form.SetupScene(6, phase);
    EXPECT_EQ(FogStates(), Strings{});
    EXPECT_EQ(form.Camera.AngleX, camera.AngleX);
    EXPECT_EQ(Effects->Count() + Enemies->Count() + NearBackground->Count(), 0);
    EXPECT_EQ(BoundKey(kMusic), "bgmb_intro"); // plays on

    form.SetupScene(9, 0);
    EXPECT_FALSE(Playing(kMusic)); // all music stopped
    // These two calls share one check, since neither phase may add anything to the effects.
    form.SetupScene(9, 2);
    form.SetupScene(10, 1);
    EXPECT_EQ(Effects->Count(), 0);
}

TEST_F(SceneSteps, BossPhasesFadeTheMusicAndTurnTheCamera) {
    form.SetupScene(8, 0);
    form.ClearAllSprites();
    // Twelve different numbers, so a member that is wrongly written or mixed up with another
    // shows. Afterwards the target has new angles and a Z offset of 0, but still its 10 and 11 for
    // X and Y.
    form.Camera = TCamera{1, 2, 3, 4, 5, 6};
    form.CameraTarget = TCameraTarget{7, 8, 9, 10, 11, 12};
    recorder->Clear();
    form.SetupScene(8, 1);
    EXPECT_EQ(FogStates(), Strings{});
    EXPECT_TRUE(driver->MusicFading());
    // The pending loop has to be dropped along with the fade, or it would still be waiting to
    // follow the introduction.
    EXPECT_EQ(driver->PendingLoopKey(), "");
    EXPECT_EQ(BoundKey(kAmbient), "anbient0");
    EXPECT_TRUE(Looping(kAmbient));
    EXPECT_EQ(form.Camera.AngleX, 4.0f); // only the target moves
    EXPECT_FLOAT_EQ(form.CameraTarget.AngleX, PiTimes(-0.75f));
    EXPECT_FLOAT_EQ(form.CameraTarget.AngleY, PiTimes(-0.7f));
    EXPECT_FLOAT_EQ(form.CameraTarget.AngleZ, PiTimes(-0.3f));
    EXPECT_EQ(form.CameraTarget.OffsetX, 10.0f);
    EXPECT_EQ(form.CameraTarget.OffsetY, 11.0f);
    EXPECT_EQ(form.CameraTarget.OffsetZ, 0.0f);

    // Phase 0 of scene 2 starts its own music first, so the fade checked next belongs to this
    // scene and isn't left over from scene 8.
    form.SetupScene(2, 0);
    form.ClearAllSprites();
    form.SetupScene(2, 1);
    EXPECT_TRUE(driver->MusicFading());
    EXPECT_EQ(driver->PendingLoopKey(), "");

    // Chapters 4 and 9 keep their music.
    form.SetupScene(4, 0);
    form.ClearAllSprites();
    form.SetupScene(4, 1);
    EXPECT_FALSE(driver->MusicFading());
    EXPECT_EQ(driver->PendingLoopKey(), "bgmb");
}

// No other scene runs before it, and the fixture registers no bgmb keys. The pair can therefore
// only have come from scene 6 itself.
TEST_F(SceneSteps, ChapterSixRegistersItsOwnMusic) {
    form.SetupScene(6, 0);
    EXPECT_EQ(BoundKey(kMusic), "bgmb_intro");
    EXPECT_TRUE(Playing(kMusic));
    EXPECT_EQ(BoundKey(kLoop), "bgmb");
}

TEST_F(SceneSteps, ChapterZeroZeroEndsOnTheResonanceLoop) {
    form.SetupScene(10, 0);
    EXPECT_EQ(BoundKey(kAmbient), "resonance");
    EXPECT_TRUE(Looping(kAmbient));
    // The ambient loop of scene 8 is missing here, and the set-up must get past that and still
    // start the resonance.
    EXPECT_FALSE(driver->HasSound("anbient0")); // chapter 8 never ran
    // After chapter 8 the first of the two loops is there too; the second replaces it.
    form.SetupScene(8, 0);
    form.ClearAllSprites();
    form.SetupScene(10, 0);
    // Both loops use the same channel, so the one started last is the one found on it.
    EXPECT_EQ(BoundKey(kAmbient), "resonance");
}

// ---- the title, the menu, the press-start screen and the courses ----

TEST_F(SceneSteps, TitleObjectsMusicFogAndCamera) {
    // Starts away from zero, so the zeros expected below must have been written by the title.
    form.Camera = TCamera{1, 2, 3, 4, 5, 6};
    form.CameraTarget = TCameraTarget{1, 2, 3, 4, 5, 6};
    form.SetupScene(-5, 0);
    EXPECT_EQ(BoundKey(kMusic), "op");
    EXPECT_TRUE(Playing(kMusic));
    EXPECT_FALSE(Looping(kMusic));
    EXPECT_EQ(FogStates(), (Strings{"colour=0x0", "start=15", "end=45"}));
    EXPECT_EQ(form.FogColor, 0xFF000000u);
    EXPECT_EQ(form.Camera.AngleX, 0.0f);
    EXPECT_EQ(form.Camera.OffsetZ, 0.0f);
    EXPECT_EQ(form.CameraTarget.AngleZ, 0.0f);
    EXPECT_EQ(form.CameraTarget.OffsetX, 0.0f);

    // The three lists are checked in full first, because the loops below index into them without
    // looking at their sizes.
    EXPECT_EQ(Classes(*Overlay), (Strings{"ff*2"}));
    EXPECT_EQ(Classes(*Effects), (Strings{"picture*7", "flagraiser"}));
    EXPECT_EQ(Classes(*LowEffects), (Strings{"ff*4"}));

    // The logo is 256x64: centred at ((360 - 256) div 2, (480 - 64) div 2).
    const auto overlay = Members<tff>(*Overlay);
    // The first panel has no picture, shown by the -1. Both have the same times, so they come and
    // go together.
    const struct {
        float x, y;
        std::int32_t w, h, sprite, style, lifeLimit, appear;
    } panels[] = {{64, 208, 64, 64, -1, 0, 180, 30}, {68, 208, 256, 64, Sprite251, 2, 180, 30}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(overlay[i]->X, panels[i].x);
        EXPECT_EQ(overlay[i]->Y, panels[i].y);
        EXPECT_EQ(overlay[i]->Width, panels[i].w);
        EXPECT_EQ(overlay[i]->Height, panels[i].h);
        EXPECT_EQ(overlay[i]->Sprite, panels[i].sprite);
        EXPECT_EQ(overlay[i]->Style, panels[i].style);
        EXPECT_EQ(overlay[i]->LifeLimit, panels[i].lifeLimit);
        EXPECT_EQ(overlay[i]->AppearTime, panels[i].appear);
    }

    const auto pictures = Members<tsimplesprite>(*Effects);
    // Each picture ends on the frame where the next one starts: the first runs from 240 to 660,
    // the second from 660 to 1080. The sixth ends at 2760, the start of the seventh.
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Counting up from the first index works only because these pictures are loaded one after
        // another, which the resource tests check.
        EXPECT_EQ(pictures[k]->Sprite, Sprite260 + k);
        EXPECT_EQ(pictures[k]->X, 16.0f);
        EXPECT_EQ(pictures[k]->Y, 480.0f - 36 - 32);
        EXPECT_EQ(pictures[k]->StartDelay, 240 + 420 * k);
        EXPECT_EQ(pictures[k]->LifeLimit, 660 + 420 * k);
    }
    EXPECT_EQ(pictures[6]->Sprite, Sprite266);
    EXPECT_EQ(pictures[6]->X, 20.0f);  // (360 - 320) div 2
    EXPECT_EQ(pictures[6]->Y, 210.0f); // (480 - 60) div 2
    EXPECT_EQ(pictures[6]->StartDelay, 2760);
    EXPECT_EQ(pictures[6]->LifeLimit, 3180);

    const auto low = Members<tff>(*LowEffects);
    // The four backdrops start at different times but share the end at 2760, when the last caption
    // picture takes over.
    const struct {
        float y, vx;
        std::int32_t w, h, sprite, style, startDelay;
        float scroll;
    } rows[] = {{8, -0.1f, 320, 280, Sprite228, 1, 240, 0},
                {16, -0.2f, 360, 350, Sprite287, 0, 840, 2.6f},
                {24, -0.3f, 320, 280, Sprite228, 1, 1440, 0},
                {32, -0.1f, 320, 280, Sprite228, 1, 2100, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(low[i]->X, 160.0f);
        EXPECT_EQ(low[i]->Y, rows[i].y);
        EXPECT_EQ(low[i]->Velocity.X, rows[i].vx);
        EXPECT_EQ(low[i]->Width, rows[i].w);
        EXPECT_EQ(low[i]->Height, rows[i].h);
        EXPECT_EQ(low[i]->Sprite, rows[i].sprite);
        EXPECT_EQ(low[i]->Style, rows[i].style);
        EXPECT_EQ(low[i]->StartDelay, rows[i].startDelay);
        EXPECT_EQ(low[i]->LifeLimit, 2760);
        EXPECT_EQ(low[i]->AppearTime, 60);
        EXPECT_EQ(low[i]->ScrollVelocity.Y, rows[i].scroll);
    }
}

TEST_F(SceneSteps, TheTitleRaisesTheAttractFlagAfter2700Frames) {
    form.SetupScene(-5, 0);
    form.WaitForNextDemo = 0;
    twaitfornextdemoflagraiser* raiser = Members<twaitfornextdemoflagraiser>(*Effects).at(0);
    // Runs 2699 moves, one short of the limit, to show that the flag isn't raised early. The
    // single move after the checks is number 2700.
    for (int frame = 1; frame < 2700; ++frame) raiser->Move();
    EXPECT_EQ(form.WaitForNextDemo, 0);
    EXPECT_NE(raiser->State, tsprite::Dead);
    raiser->Move();
    EXPECT_EQ(form.WaitForNextDemo, 1);
    EXPECT_EQ(raiser->State, tsprite::Dead);
}

TEST_F(SceneSteps, MenuObjectsFollowTheAssistMode) {
    for (const std::uint8_t assist : {0, 1}) {
        // Converted to int because the stream would print an eight-bit value as a character.
        SCOPED_TRACE(int(assist));
        form.AssistMode = assist;
        form.FogColor = form.FogColorTarget = 0x12345678u;
        form.Camera = TCamera{1, 2, 3, 4, 5, 6};
        recorder->Clear();
        form.SetupScene(-4, 0);
        EXPECT_EQ(FogStates(), Strings{}); // the fields only
        EXPECT_EQ(form.FogColor, 0xFF000000u);
        EXPECT_EQ(form.FogColorTarget, 0xFF000000u);
        EXPECT_FLOAT_EQ(form.Camera.AngleX, PiTimes(0.05f));
        // Exact, unlike the line above: the camera and its target must hold the same float, so the
        // view starts at rest.
        EXPECT_EQ(form.CameraTarget.AngleX, form.Camera.AngleX);
        EXPECT_EQ(form.Camera.AngleY, 0.0f);
        EXPECT_EQ(form.Camera.OffsetX, 0.0f);
        EXPECT_EQ(form.CameraTarget.OffsetZ, 0.0f);
        EXPECT_EQ(Classes(*FarBackground), (Strings{"gradation", "ball"}));
        EXPECT_EQ(Classes(*Overlay), Strings{"ff"});
        EXPECT_EQ(Classes(*Effects), Strings{"picture"});
        const tff* panel = Members<tff>(*Overlay)[0];
        // The assist mode chooses only the picture of this panel; the rest of the checks are the
        // same for both rounds.
        EXPECT_EQ(panel->Sprite, assist ? Sprite293 : Sprite292);
        EXPECT_EQ(panel->X, 8.0f);
        EXPECT_EQ(panel->Y, 200.0f);
        EXPECT_EQ(panel->Width, 128);
        EXPECT_EQ(panel->Height, 256);
        EXPECT_EQ(panel->Style, 3);
        EXPECT_EQ(panel->StartDelay, 30);
        EXPECT_EQ(panel->AppearTime, 60);
        const tsimplesprite* caption = Members<tsimplesprite>(*Effects)[0];
        EXPECT_EQ(caption->Sprite, Sprite314);
        EXPECT_EQ(caption->X, 360.0f - 200 - 16);
        EXPECT_EQ(caption->Y, 452.0f);
        EXPECT_EQ(caption->LifeLimit, 960);
        // Goes through scene 0 so that the second round enters the menu as a change of scene.
        // Otherwise the previous scene would still be the menu.
        form.SetupScene(0, 0);
        form.ClearAllSprites();
    }
}

TEST_F(SceneSteps, MenuSecondPhaseOnlyClearsTheConfirmation) {
    form.SetupScene(-4, 0);
    form.MenuConfirm = 1;
    const std::int32_t effects = Effects->Count(), far = FarBackground->Count();
    // Moved off the value that phase 0 sets, so running the steps of phase 0 again would show as a
    // reset.
    form.Camera.AngleX = 2.0f;
    form.SetupScene(-4, 1);
    EXPECT_EQ(form.MenuConfirm, 0);
    EXPECT_EQ(Effects->Count(), effects);
    EXPECT_EQ(FarBackground->Count(), far);
    EXPECT_EQ(form.Camera.AngleX, 2.0f);
}

TEST_F(SceneSteps, TheSceneIncrementerAdvancesThePhaseOnceWhenItHasStarted) {
    form.SetupScene(-4, 0);
    form.MenuConfirm = 1;
    auto incrementer = Make<tsceneincrementer>();
    // Counted in passes: 89 must change nothing and the 90th must move the phase on.
    incrementer->StartDelay = 90;
    // Ownership moves into the list on the next line, and the object is gone by the end of the
    // test, so only its serial can be used to look for it.
    const std::int32_t serial = incrementer->Serial;
    Effects->Add(std::move(incrementer));
    auto pass = [] { Effects->Pass([](tsprite&) { return true; }, [](const tsprite&) { return false; }); };
    for (int frame = 1; frame < 90; ++frame) pass();
    EXPECT_EQ(form.Phase, 0);
    EXPECT_EQ(form.MenuConfirm, 1);
    pass();
    EXPECT_EQ(form.Phase, 1);
    EXPECT_EQ(form.Scene, -4);
    // Cleared by phase 1 of the menu, which shows that the whole set-up ran and not just that the
    // phase number went up.
    EXPECT_EQ(form.MenuConfirm, 0);
    EXPECT_EQ(form.SceneFrame, 0);
    // Two more passes must not advance the phase again, and the incrementer has to have left the
    // list.
    pass();
    pass();
    EXPECT_EQ(form.Phase, 1);
    EXPECT_EQ(Effects->FindSerial(serial), nullptr);
}

TEST_F(SceneSteps, PressStartClearsTheListsRereadsTheButtonsAndDelaysItsMusic) {
    // Supplies playing music and a member in both background lists; the loop below fills the other
    // lists with plain sprites.
    form.SetupScene(2, 0);
    for (tspritelist* list : {PlayerList.get(), PlayerWeapons.get(), LowEffects.get(), Overlay.get(), Enemies.get(),
                              EnemyBullets.get(), ControlSprites.get(), Effects.get()})
        list->Add(Make<tsprite>());
    ASSERT_TRUE(Playing(kMusic));
    recorder->Clear();
    form.SetupScene(-3, 0);
    // The log holds every call since the fixture was made, so this also fixes the order and the
    // number. The test itself must not clear the sprites before this point.
    EXPECT_EQ(form.calls, (Strings{"ClearAllSprites", "LoadKeyConfig"}));
    for (tspritelist* list : {PlayerList.get(), PlayerWeapons.get(), Effects.get(), LowEffects.get(),
                              FarBackground.get(), NearBackground.get(), Overlay.get(), Enemies.get(),
                              EnemyBullets.get()})
        EXPECT_EQ(list->Count(), 0);
    // The one list that the clear leaves alone.
    EXPECT_EQ(ControlSprites->Count(), 1);
    EXPECT_EQ(FogStates(), Strings{});
    EXPECT_EQ(BoundKey(kMusic), "selectbgm");
    EXPECT_FALSE(Playing(kMusic));
    EXPECT_FALSE(Playing(kLoop));
    EXPECT_EQ(driver->PendingLoopKey(), "");
    EXPECT_EQ(driver->DelayedStart(), 30);
    // One update more than the delay of 30, so the start is past by the time the loop is checked.
    for (int i = 0; i < 31; ++i) driver->UpdateSound();
    EXPECT_TRUE(Looping(kMusic));
    // The form's clear doesn't touch this list, so the test has to empty it itself.
    ControlSprites->FreeAll();
}

TEST_F(SceneSteps, CoursesStopTheMusicAndShowTheirCaptions) {
    // As on the title, each caption ends on the frame where the next one starts: in scene -2 the
    // first runs from 8 to 360 and the second starts at 360.
    const struct {
        std::int32_t scene;
        std::vector<std::int32_t*> sprites;
        std::vector<std::int32_t> starts, lives;
    } rows[] = {
        {-2,
         {&Sprite232, &Sprite233, &Sprite234, &Sprite235, &Sprite236},
         {8, 360, 1560, 2760, 3960},
         {360, 1560, 2760, 3960, 4440}},
        {-1,
         {&Sprite212, &Sprite213, &Sprite214, &Sprite215, &Sprite216, &Sprite217, &Sprite218},
         {8, 240, 660, 1200, 1620, 2820, 3660},
         {240, 660, 1200, 1620, 2820, 3660, 3960}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scene);
        // Visits the title first so that there is music to stop; without it the silence checked
        // below would prove nothing.
        form.SetupScene(-5, 0);
        form.ClearAllSprites();
        ASSERT_TRUE(Playing(kMusic));
        form.FogColor = form.FogColorTarget = 0x12345678u;
        recorder->Clear();
        form.SetupScene(row.scene, 0);
        EXPECT_FALSE(Playing(kMusic));
        EXPECT_EQ(FogStates(), Strings{});
        EXPECT_EQ(form.FogColor, 0xFF000000u);
        EXPECT_EQ(form.FogColorTarget, 0xFF000000u);
        EXPECT_EQ(Classes(*FarBackground), Strings{"tile"});
        EXPECT_EQ(Members<tvscrollbackground>(*FarBackground)[0]->Sprite, Sprite140);
        const auto captions = Members<tsimplesprite>(*Effects);
        ASSERT_EQ(captions.size(), row.sprites.size());
        // Equal to the number of captions, so the effects hold nothing else.
        EXPECT_EQ(Effects->Count(), static_cast<std::int32_t>(row.sprites.size()));
        for (std::size_t i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(captions[i]->Sprite, *row.sprites[i]);
            EXPECT_EQ(captions[i]->X, 16.0f);
            EXPECT_EQ(captions[i]->Y, 152.0f);
            EXPECT_EQ(captions[i]->Velocity.X, 0.0f);
            EXPECT_EQ(captions[i]->StartDelay, row.starts[i]);
            EXPECT_EQ(captions[i]->LifeLimit, row.lives[i]);
        }
        form.ClearAllSprites();
    }
}

// ---- the boss entrance ----

TEST_F(SceneSteps, BossEntrancesWarnFlashAndRing) {
    // One row for each boss: the scene and phase that bring it in, and what comes with it. Scene
    // 10 has its boss already in phase 0 and shows no warning; the ring appears only in scenes 2
    // and 8.
    const struct {
        std::int32_t scene, phase;
        bool warning;
        std::int32_t variant, hitPoints;
        bool ring;
    } rows[] = {{2, 1, true, 1, 9600, true},
                {4, 1, true, 0, 9600, false},
                {8, 1, true, 3, 19200, true},
                {9, 1, true, 0, 9600, false},
                {10, 0, false, 4, 38400, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scene);
        // Enters the scene first and then clears it, so the second call is the entrance alone. For
        // scene 10 both calls are the same set-up, and the clear removes the first boss, which
        // leaves exactly one to be found.
        form.SetupScene(row.scene, 0);
        form.ClearAllSprites();
        driver->StopMusic();
        // Silences the effect channels, so a warning sound found later must have been started by
        // this entrance.
        for (int c = 0; c < 13; ++c) sonvel->GetChannel(c)->Stop();
        form.SetupScene(row.scene, row.phase);

        ASSERT_EQ(Enemies->Count(), 1);
        const auto* boss = dynamic_cast<const tsugarp*>(Enemies->Items(0));
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->Variant, row.variant);
        EXPECT_EQ(boss->HitPoints, row.hitPoints);
        EXPECT_EQ(boss->StartDelay, 420);
        EXPECT_EQ(boss->AdvanceOnDeath, 1);
        // The last variant starts part of the way into its steps with a running timer; the others
        // start from zero.
        EXPECT_EQ(boss->PhaseStep, row.variant == 4 ? 6 : 0);
        EXPECT_EQ(boss->PhaseTimer, row.variant == 4 ? 900 : 0);
        // Written in the order in which the effects are added: four red flashes, caption, line,
        // white flash, ring, particles. The list keeps that order, so a changed order of creation
        // fails here.
        Strings expected = row.warning ? Strings{"filter*4", "picture", "line", "filter"} : Strings{"filter"};
        // The ring's class has no name in ClassOf, so it shows as "other" and is looked up by its
        // type below.
        if (row.ring) expected.push_back("other");
        expected.push_back("triangle*128");
        const auto rings = Members<tring>(*Effects);
        ASSERT_EQ(rings.size(), row.ring ? 1u : 0u);
        if (row.ring) {
            EXPECT_EQ(rings[0]->BossSerial, boss->Serial);
            EXPECT_EQ(rings[0]->Sprite, Sprite185);
        }
        EXPECT_EQ(Classes(*Effects), expected);
        const auto filters = Members<tfullscreenfilter>(*Effects);
        if (row.warning) {
            ASSERT_EQ(filters.size(), 5u);
            // The red flashes start 45 frames apart, at 0, 45, 90 and 135.
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(filters[i]->FadeDirection, tfullscreenfilter::FadeIn);
                EXPECT_EQ(filters[i]->Colour, 0xFF0000);
                EXPECT_EQ(filters[i]->Alpha, 0x77);
                EXPECT_EQ(filters[i]->DieTime, 20);
                EXPECT_EQ(filters[i]->AutoReverse, 1);
                EXPECT_EQ(filters[i]->StartDelay, 45 * i);
            }
            const tsimplesprite* caption = Members<tsimplesprite>(*Effects)[0];
            EXPECT_EQ(caption->Sprite, Sprite249);
            EXPECT_EQ(caption->X, 14.0f);
            EXPECT_EQ(caption->Y, 314.0f);
            EXPECT_EQ(caption->LifeLimit, 360);
            EXPECT_EQ(Members<tfadeoutline>(*Effects)[0]->Y, 341.0f);
            // The channel on which an effect lands isn't fixed by the test, so any of the thirteen
            // will do.
            bool caution = false;
            for (int c = 0; c < 13; ++c) caution = caution || (driver->ChannelKey(c) == "caution" && Playing(c));
            EXPECT_TRUE(caution);
        }
        // The white flash is always the last filter: the fifth after a warning and the only one
        // without. Its delay of 420 matches the boss's, so both begin together.
        const tfullscreenfilter* flash = filters.back();
        EXPECT_EQ(flash->FadeDirection, tfullscreenfilter::FadeOut);
        EXPECT_EQ(flash->Colour, 0xFFFFFF);
        EXPECT_EQ(flash->Alpha, 0xFF);
        EXPECT_EQ(flash->DieTime, 32);
        EXPECT_EQ(flash->StartDelay, 420);
        EXPECT_EQ(flash->Sound, "flasheye");
        const auto ring = Members<ttriangleparticle>(*Effects);
        ASSERT_EQ(ring.size(), 128u);
        form.ClearAllSprites();
    }
}

// ---- the game generator ----

TEST_F(SceneSteps, RandomDrawsOfEachSetUp) {
    // The number of random draws is part of a set-up's result, because every later draw depends on
    // it. The 384 draws of an entrance are three for each of its 128 particles, and the 3 of
    // scenes 4, 8 and 9 belong to the board.
    const struct {
        std::vector<std::pair<std::int32_t, std::int32_t>> before;
        std::int32_t scene, phase;
        int draws;
    } rows[] = {
        {{}, 4, 0, 3},   {{}, 8, 0, 3},  {{}, 9, 0, 3},         {{}, 10, 0, 384}, {{{2, 0}}, 2, 1, 384},
        {{{8, 0}}, 8, 1, 384}, {{}, 2, 0, 0}, {{}, 6, 0, 0}, {{}, -5, 0, 0},  {{}, -4, 0, 0},
        {{}, -2, 0, 0},  {{}, -3, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.scene << "," << row.phase);
        // A boss phase is measured after its scene has been entered, so that the call under test
        // is a mere phase change.
        for (const auto& [s, p] : row.before) form.SetupScene(s, p);
        form.ClearAllSprites();
        Seed(4711);
        // Burns the expected number of draws and notes the value that follows. After the same seed
        // the set-up must leave the generator at that very value; the wide range makes a chance
        // match very unlikely.
        for (int i = 0; i < row.draws; ++i) RandomInt(2);
        const std::int32_t next = RandomInt(1 << 30);
        Seed(4711);
        form.SetupScene(row.scene, row.phase);
        EXPECT_EQ(RandomInt(1 << 30), next);
        form.ClearAllSprites();
        form.SetupScene(0, 0);
    }
}

TEST_F(SceneSteps, TheBoardTakesTheFirstThreeDraws) {
    // Takes the three draws in the order in which the board must take them, then seeds again so
    // that the set-up sees the same numbers.
    Seed(99);
    const std::int32_t offset = RandomInt(512);
    const float depth = RandomSingle();
    const float turn = RandomSingle();
    Seed(99);
    form.SetupScene(4, 0);
    const auto boards = Members<tvscrollbackgroundflatboard>(*NearBackground);
    ASSERT_EQ(boards.size(), 1u);
    // The whole number is shifted to centre the range: a draw of 0 gives -256 and one of 256 gives
    // 0.
    EXPECT_EQ(boards[0]->OffsetX, static_cast<float>(offset - 256));
    // Spreads the draw around zero, so 0.5 gives a depth of 0. The sum is done in long double and
    // rounded once, to match exactly.
    EXPECT_EQ(boards[0]->Depth, static_cast<float>(static_cast<long double>(depth) * 10 - 5));
    // The last draw is a share of a full turn: 0.25 gives half of pi.
    EXPECT_FLOAT_EQ(boards[0]->Rotation3D.Z, static_cast<float>(turn * 2 * kPi));
}

TEST(SetCamera, TurnsAreMultiplesOfPiAndTheTargetFollows) {
    scenekit::tsceneform form;
    // Filled with 9s, which none of the arguments uses, so every member of the target has to be
    // overwritten.
    form.CameraTarget = TCameraTarget{9, 9, 9, 9, 9, 9};
    // Three angles in units of pi, then three offsets that are taken as they are: 0.5 becomes half
    // of pi, while 1.5 stays 1.5.
    SetCamera(form, 0.5f, -1.0f, 0.8f, 1.5f, -2.0f, 25.0f);
    EXPECT_EQ(form.Camera.AngleX, static_cast<float>(kPi * 0.5f));
    EXPECT_EQ(form.Camera.AngleY, static_cast<float>(-kPi));
    EXPECT_EQ(form.Camera.AngleZ, static_cast<float>(kPi * 0.8f));
    EXPECT_EQ(form.Camera.OffsetX, 1.5f);
    EXPECT_EQ(form.Camera.OffsetY, -2.0f);
    EXPECT_EQ(form.Camera.OffsetZ, 25.0f);
    EXPECT_EQ(form.CameraTarget.AngleX, form.Camera.AngleX);
    EXPECT_EQ(form.CameraTarget.AngleY, form.Camera.AngleY);
    EXPECT_EQ(form.CameraTarget.AngleZ, form.Camera.AngleZ);
    EXPECT_EQ(form.CameraTarget.OffsetX, 1.5f);
    EXPECT_EQ(form.CameraTarget.OffsetY, -2.0f);
    EXPECT_EQ(form.CameraTarget.OffsetZ, 25.0f);
    // No easing follows.
    const TCamera before = form.Camera;
    // With the camera already on its target, a tick of the timers has nothing left to move.
    form.UpdateTimers();
    EXPECT_EQ(form.Camera.AngleX, before.AngleX);
    EXPECT_EQ(form.Camera.OffsetZ, before.OffsetZ);
}

} // namespace
