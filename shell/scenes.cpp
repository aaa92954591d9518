/*
 * Switches the program to a scene and phase. SetupScene swaps the pictures and sounds through
 * tables keyed by scene number, then SceneSteps sets fog, camera and music and fills the global
 * sprite lists, handing chapters on to ChapterSteps. Resources have to be loaded before the steps
 * run, because the sprites are given picture indices by value. Scenes from -5 to -1 are the title,
 * the menu, the key set-up and the two courses; positive numbers are chapters. The helpers pass
 * over a missing sprite list, sound driver or display device, so the steps run without them.
 */
#include "shell/scenes.h"

#include "display/lumex.h"
#include "platform/graphics/d3d.h"
#include "platform/win32/resources.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "shell/makering.h"
#include "shell/makesugarp.h"
#include "shell/waitfornextdemoflagraiser.h"
#include "sound_input/oggbinding.h"
#include "sound_input/sonveldriver.h"
#include "sprites/backgroundball.h"
#include "sprites/backgroundgradation.h"
#include "sprites/fadeoutline.h"
#include "sprites/ff.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/sharedscenery.h"
#include "sprites/simplesprite.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle.h"
#include "sprites/vscrollbackground.h"
#include "sprites/vscrollbackgroundflatboard.h"
#include "sprites/vscrollbackgroundslot.h"
#include "sprites/vscrollbackgroundtube.h"
#include "support/numeric.h"
#include "support/profiler.h"
#include "support/sysutilsex.h"
#include "support/windowsex.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>

namespace {

constexpr ext kPi = 3.14159265358979323846264338327950288L;

float TimesPi(float k) { return Single(kPi * k); }

constexpr std::uint8_t kKeyTopLeft = 0;
constexpr std::uint8_t kKeyBottomRight = 3;

std::string SettingsFile() { return ExeFolder() + "valmorine.ini"; }

// ---- the scene tables ----

struct tscenesound {
    const char* type;
    // The resource number, which ResourceName turns into the name that LoadSound takes.
    std::int32_t id;
    // The name the steps below use to play the sound; it must match theirs letter for letter.
    const char* key;
};

const tscenesound kPressStartSounds[] = {{"BGM", 110, "selectbgm"}};
const tscenesound kChapterBSounds[] = {{"BGM", 107, "bgmb_intro"}, {"BGM", 108, "bgmb"}};
const tscenesound kChapter2Sounds[] = {
    {"BGM", 101, "bgm1_intro"}, {"BGM", 102, "bgm1"}, {"BGM", 105, "bgma_intro"}, {"BGM", 106, "bgma"}};
const tscenesound kChapter8Sounds[] = {{"BGM", 103, "bgm2_intro"}, {"BGM", 104, "bgm2"}, {"BGM", 105, "bgma_intro"},
                                       {"BGM", 106, "bgma"},       {"SE", 151, "anbient0"}};
const tscenesound kChapter00Sounds[] = {{"SE", 145, "resonance"}};

// The spans view static tables, so they stay valid after the return. An empty one makes
// LoadSceneResources leave the decoder alone.
std::span<const tscenesound> SoundsOf(std::int32_t scene) {
    switch (scene) {
    case -3: return kPressStartSounds;
    case 1:
    case 4:
    case 6:
    case 9: return kChapterBSounds;
    case 2: return kChapter2Sounds;
    case 8: return kChapter8Sounds;
    case 10: return kChapter00Sounds;
    default: return {};
    }
}

struct tscenepicture {
    std::int32_t id;
    // The address of the global index, not its value: the tables are built while the indices are
    // still -1, and loading fills them in later.
    std::int32_t* index;
    bool surface; // a plain surface from the resource
    std::uint8_t keyMode;
};

const tscenepicture kTitlePictures[] = {
    {260, &Sprite260, false, kKeyBottomRight}, {261, &Sprite261, false, kKeyBottomRight},
    {262, &Sprite262, false, kKeyBottomRight}, {263, &Sprite263, false, kKeyBottomRight},
    {264, &Sprite264, false, kKeyBottomRight}, {265, &Sprite265, false, kKeyBottomRight},
    {266, &Sprite266, false, kKeyBottomRight}, {287, &Sprite287, false, kKeyBottomRight},
};
// Picture 140 is listed in four tables, because leaving a scene frees that scene's whole table. A
// scene that uses a picture has to list it even when the scene before had it too.
const tscenepicture kMenuPictures[] = {
    {290, &Sprite290, false, kKeyBottomRight},
    {291, &Sprite291, false, kKeyBottomRight},
    {140, &Sprite140, false, kKeyBottomRight},
};
const tscenepicture kCourse2Pictures[] = {
    {232, &Sprite232, true, kKeyBottomRight}, {233, &Sprite233, true, kKeyBottomRight},
    {234, &Sprite234, true, kKeyBottomRight}, {235, &Sprite235, true, kKeyBottomRight},
    {236, &Sprite236, true, kKeyBottomRight}, {140, &Sprite140, false, kKeyBottomRight},
};
const tscenepicture kCourse1Pictures[] = {
    {212, &Sprite212, true, kKeyBottomRight}, {213, &Sprite213, true, kKeyBottomRight},
    {214, &Sprite214, true, kKeyBottomRight}, {215, &Sprite215, true, kKeyBottomRight},
    {216, &Sprite216, true, kKeyBottomRight}, {217, &Sprite217, true, kKeyBottomRight},
    {218, &Sprite218, true, kKeyBottomRight}, {140, &Sprite140, false, kKeyBottomRight},
};
const tscenepicture kChapter2Pictures[] = {
    {250, &Sprite250, false, kKeyTopLeft},
    {140, &Sprite140, false, kKeyBottomRight},
};
const tscenepicture kChapter8Pictures[] = {{220, &Sprite220, false, kKeyTopLeft}};

// Keep the rows in ascending order without a gap: they are loaded in this order, and the run takes
// consecutive indices.
const tscenepicture kCoursePictures[] = {
    {192, &Sprite192, true, kKeyTopLeft}, {193, &Sprite193, true, kKeyTopLeft}, {194, &Sprite194, true, kKeyTopLeft},
    {195, &Sprite195, true, kKeyTopLeft}, {196, &Sprite196, true, kKeyTopLeft}, {197, &Sprite197, true, kKeyTopLeft},
    {198, &Sprite198, true, kKeyTopLeft}, {199, &Sprite199, true, kKeyTopLeft}, {200, &Sprite200, true, kKeyTopLeft},
    {201, &Sprite201, true, kKeyTopLeft}, {202, &Sprite202, true, kKeyTopLeft}, {203, &Sprite203, true, kKeyTopLeft},
    {204, &Sprite204, true, kKeyTopLeft}, {205, &Sprite205, true, kKeyTopLeft}, {206, &Sprite206, true, kKeyTopLeft},
    {207, &Sprite207, true, kKeyTopLeft}, {208, &Sprite208, true, kKeyTopLeft}, {209, &Sprite209, true, kKeyTopLeft},
    {210, &Sprite210, true, kKeyTopLeft},
};

// A scene without a table, such as chapter 4, gets an empty span, and loading and freeing then do
// nothing for it.
std::span<const tscenepicture> PicturesOf(std::int32_t scene) {
    switch (scene) {
    case -5: return kTitlePictures;
    case -4: return kMenuPictures;
    case -2: return kCourse2Pictures;
    case -1: return kCourse1Pictures;
    case 2: return kChapter2Pictures;
    case 8: return kChapter8Pictures;
    default: return {};
    }
}

bool UsesCoursePictures(std::int32_t scene) { return scene == -2 || scene == -1; }

void LoadPictures(std::span<const tscenepicture> pictures) {
    if (!BitmapControler) return;
    for (const tscenepicture& p : pictures) {
        if (p.surface)
            BitmapControler->LoadSurfaceSpriteOnce(*p.index, p.id, "SPRITE", p.keyMode);
        else
            BitmapControler->LoadSpriteOnce(*p.index, p.id, "SPRITE", p.keyMode);
    }
}

void FreePictures(std::span<const tscenepicture> pictures) {
    if (!BitmapControler) return;
    for (const tscenepicture& p : pictures) BitmapControler->FreeSprite(*p.index);
}

// ---- small helpers ----

template <class T>
void AddTo(const std::unique_ptr<tspritelist>& list, std::unique_ptr<T> sprite) {
    // The sprite was passed by value, so when the list is missing it is destroyed on return.
    // Callers need no test of their own, but must read what they want from the sprite before
    // handing it over.
    if (list && sprite) list->Add(std::move(sprite));
}

// Without a controller the size is -1, and the layout sums still work: a centred x becomes (360 +
// 1) / 2 = 180.
std::int32_t WidthOf(std::int32_t sprite) { return BitmapControler ? BitmapControler->GetWidth(sprite) : -1; }
std::int32_t HeightOf(std::int32_t sprite) { return BitmapControler ? BitmapControler->GetHeight(sprite) : -1; }

void SendRenderState(platform::D3DRENDERSTATETYPE state, std::uint32_t value) {
    if (!BitmapControler || !BitmapControler->Display) return;
    if (platform::IDirect3DDevice7* device = BitmapControler->Display->Device) device->SetRenderState(state, value);
}

// FogColor and FogColorTarget := colour; the device only when asked.
void SetFog(Tmainformstate& form, std::uint32_t colour, bool device) {
    form.FogColor = colour;
    form.FogColorTarget = colour;
    // The form keeps the alpha byte and the device gets the colour without it: 0xFF000033 is sent
    // as 0x000033.
    if (device) SendFogColor(colour & 0x00FFFFFFu);
}

void SetFogRange(float start, float end) {
    // Render states are 32-bit integers, and Direct3D expects these two as the bit pattern of a
    // float. 15.0 goes out as 0x41700000; a plain conversion to 15 would be read as a number close
    // to zero.
    SendRenderState(platform::D3DRENDERSTATE_FOGSTART, SingleBits(start));
    SendRenderState(platform::D3DRENDERSTATE_FOGEND, SingleBits(end));
}

// CameraTarget's angles := pi times the given multiples, and its offsets.
void SetCameraTarget(Tmainformstate& form, float angleX, float angleY, float angleZ, float offsetX, float offsetY,
                     float offsetZ) {
    // The camera itself is left where it is, so it has a way to travel to the new target.
    form.CameraTarget = TCameraTarget{TimesPi(angleX), TimesPi(angleY), TimesPi(angleZ), offsetX, offsetY, offsetZ};
}

void PlaySE(const char* key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}

std::unique_ptr<tsimplesprite> Blinking(std::int32_t x, std::int32_t y, std::int32_t sprite, std::int32_t startDelay,
                                        std::int32_t lifeLimit) {
    auto s = tsimplesprite::CreateBlinking(x, y, TFloatPoint{0.0f, 0.0f}, sprite);
    s->StartDelay = startDelay;
    s->LifeLimit = lifeLimit;
    return s;
}

std::unique_ptr<tff> Panel(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           TFloatPoint velocity, std::int32_t fade, std::int32_t sprite, std::int32_t style) {
    auto p = Make<tff>(x, y, width, height, velocity, fade, sprite);
    p->Style = style;
    return p;
}

// The far background's scrolling tile of SPRITE #140.
void AddScrollTile() {
    AddTo(FarBackground, Make<tvscrollbackground>(Sprite140, 0.0f, 0.0f, TFloatPoint{0.0f, 0.05f}));
}

void AddTube(std::int32_t texture) {
    auto tube = Make<tvscrollbackgroundtube>(TVec3{0.0f, -0.6f, 0.0f}, 0.0f, 0.0f);
    // All four faces share one texture, whose index is copied here; the picture must be loaded by
    // now.
    tube->FaceTextures = {texture, texture, texture, texture};
    tube->SegmentShape = 1;
    AddTo(NearBackground, std::move(tube));
}

void AddBoards(TFloatColor colour) {
    AddTo(NearBackground, Make<tvscrollbackgroundflatboard>(TFloatPoint{0.0f, 8.0f}, 180.0f, 240.0f, colour, 16));
}

// ---- the scene objects ----

void TitleObjects() {
    // The logo's size places both panels on the 360 by 480 field. With a width of 200 the logo
    // stands at 80 + 16 = 96 and the frame at 92, four pixels further left.
    const std::int32_t w = WidthOf(Sprite251), h = HeightOf(Sprite251);
    auto frame = Panel((360 - w) / 2 + 12, (480 - h) / 2, 64, 64, TFloatPoint{0.0f, 0.0f}, 30, -1, 0);
    frame->LifeLimit = 180;
    AddTo(Overlay, std::move(frame));
    auto logo = Panel((360 - w) / 2 + 16, (480 - h) / 2, w, h, TFloatPoint{0.0f, 0.0f}, 30, Sprite251, 2);
    logo->LifeLimit = 180;
    AddTo(Overlay, std::move(logo));

    // The indices are copied at this point, so the title's pictures must already be loaded.
    const std::int32_t captions[6] = {Sprite260, Sprite261, Sprite262, Sprite263, Sprite264, Sprite265};
    for (std::int32_t k = 0; k < 6; ++k) {
        const std::int32_t sprite = captions[k];
        // Each caption's limit is the next one's start: the first has 240 and 660, the second 660
        // and 1080, the sixth 2340 and 2760. The centred picture below takes over at 2760.
        // Changing one step means changing both numbers. The lower edge rests at 480 - 32 = 448
        // whatever the picture's height.
        AddTo(Effects, Blinking(16, 480 - HeightOf(sprite) - 32, sprite, 240 + 420 * k, 660 + 420 * k));
    }
    AddTo(Effects,
          Blinking((360 - WidthOf(Sprite266)) / 2, (480 - HeightOf(Sprite266)) / 2, Sprite266, 2760, 3180));

    struct tpanelrow {
        std::int32_t y;
        std::int32_t width, height;
        float velocityX;
        // A pointer like those in the picture tables, read when the panel is made.
        std::int32_t* sprite;
        std::int32_t style;
        std::int32_t startDelay;
        bool scrolls;
    };
    const tpanelrow rows[] = {
        {8, 320, 280, -0.1f, &Sprite228, 1, 240, false},
        {16, 360, 350, -0.2f, &Sprite287, 0, 840, true},
        {24, 320, 280, -0.3f, &Sprite228, 1, 1440, false},
        {32, 320, 280, -0.1f, &Sprite228, 1, 2100, false},
    };
    for (const tpanelrow& r : rows) {
        auto p = Panel(160, r.y, r.width, r.height, TFloatPoint{r.velocityX, 0.0f}, 60, *r.sprite, r.style);
        if (r.scrolls) p->ScrollVelocity = TFloatPoint{0.0f, 2.6f};
        p->StartDelay = r.startDelay;
        // The panels start at different times but share one limit, the moment the sixth caption
        // ends.
        p->LifeLimit = 2760;
        AddTo(LowEffects, std::move(p));
    }

    AddTo(Effects, Make<twaitfornextdemoflagraiser>(2700));
}

void MenuObjects(const Tmainformstate& form) {
    AddTo(FarBackground, Make<tbackgroundgradation>());
    AddTo(FarBackground, Make<tbackgroundball>());
    // The picture is chosen once, as the menu is built; a later change of AssistMode does not
    // reach this panel from here.
    auto assist =
        Panel(8, 200, 128, 256, TFloatPoint{0.0f, 0.0f}, 60, form.AssistMode ? Sprite293 : Sprite292, 3);
    assist->StartDelay = 30;
    AddTo(Overlay, std::move(assist));
    // Aligned to the right with a margin of 16: a picture 100 wide is placed at 360 - 100 - 16 =
    // 244.
    AddTo(Effects, Blinking(360 - WidthOf(Sprite314) - 16, BottomLineY - 4, Sprite314, 0, 960));
}

struct tcaption {
    // A pointer, because this table too is built before the pictures have their indices.
    std::int32_t* sprite;
    std::int32_t startDelay, lifeLimit;
};

// Each limit equals the start delay of the next row, so the captions follow one another without a
// gap or an overlap. Keep the pairs equal when changing a time.
const tcaption kCourse2Captions[] = {
    {&Sprite232, 8, 360}, {&Sprite233, 360, 1560}, {&Sprite234, 1560, 2760},
    {&Sprite235, 2760, 3960}, {&Sprite236, 3960, 4440},
};
const tcaption kCourse1Captions[] = {
    {&Sprite212, 8, 240},     {&Sprite213, 240, 660},   {&Sprite214, 660, 1200},  {&Sprite215, 1200, 1620},
    {&Sprite216, 1620, 2820}, {&Sprite217, 2820, 3660}, {&Sprite218, 3660, 3960},
};

void CourseScene(Tmainformstate& form, std::span<const tcaption> captions) {
    if (SoundDriver) SoundDriver->StopMusic();
    // Only the form's fog values change here; the device is not sent the colour, unlike in the
    // chapters.
    SetFog(form, 0xFF000000u, false);
    AddScrollTile();
    for (const tcaption& c : captions) AddTo(Effects, Blinking(16, 152, *c.sprite, c.startDelay, c.lifeLimit));
}

struct tboss {
    std::int32_t variant;
    std::int32_t hitPoints;
    bool ring;
    bool warning;
    bool timed; // PhaseStep 6 with PhaseTimer 900
};

// Lines up the warning, a white flash and the boss on one clock. The flash and the boss share the
// start delay of 420, so the boss comes in under the flash; the warning caption has its limit at
// 360, 60 earlier. If one delay of 420 is changed, the other has to follow.
void BossEntrance(const tboss& b) {
    if (b.warning) ShowWarning();

    auto flash = tfullscreenfilter::CreateFadeOut(0xFFFFFFFFu, 32);
    flash->StartDelay = 420;
    flash->Sound = "flasheye";
    AddTo(Effects, std::move(flash));

    // Halving the height twice puts the boss a quarter of the way down the field; a height of 480
    // would give 120.
    const std::int32_t x = FieldCentreX, y = FieldHeight / 2 / 2;
    tsugarporder order;
    order.X = x;
    order.Y = y;
    order.Variant = b.variant;
    order.HitPoints = b.hitPoints;
    order.StartDelay = 420;
    order.AdvanceOnDeath = true;
    // Without this flag the order keeps its own defaults for the phase step and timer.
    if (b.timed) {
        order.Timed = true;
        order.PhaseStep = 6;
        order.PhaseTimer = 900;
    }
    std::unique_ptr<tsprite> boss = MakeSugarp(order);
    // The serial and the null test are taken before the move below, which leaves boss empty. Read
    // afterwards, made would be false for every boss and no ring would appear.
    const std::int32_t bossSerial = boss ? boss->Serial : -1;
    const bool made = boss != nullptr;
    AddTo(Enemies, std::move(boss));
    // The ring is tied to the boss by serial number, so none is made when there is no boss to
    // belong to.
    if (b.ring && made) AddTo(Effects, MakeRing(bossSerial, Sprite185));

    SpawnTriangleRing(x, y, 360);
}

// Phase 0 builds a chapter's scenery and phase 1, in chapters 2, 4, 8 and 9, brings the boss.
// Chapter 10 brings its boss at once in phase 0, and chapter 6 has steps for phase 0 alone. A
// phase or chapter without a branch changes nothing here, so the scenery and music of the phase
// before carry on.
void ChapterSteps(Tmainformstate& form, std::int32_t scene, std::int32_t phase) {
    tsonveldriver* sound = SoundDriver;
    switch (scene) {
    case 2:
        // Outside the phase test, so this chapter sets its fog range again on each phase; the
        // other chapters do it in phase 0.
        SetFogRange(15.0f, 40.0f);
        if (phase == 0) {
            SetFog(form, 0xFF000000u, true);
            // The turn about z is given in radians, not as a multiple of pi.
            form.Camera = TCamera{11.5f, 0.0f, 20.0f, 0.0f, 0.0f, -0.05f};
            // The same position and turn as the camera, so the view stands still. TCameraTarget
            // takes the angles first and TCamera the offsets first, hence the different order of
            // the same six numbers.
            form.CameraTarget = TCameraTarget{0.0f, 0.0f, -0.05f, 11.5f, 0.0f, 20.0f};
            AddScrollTile();
            AddTube(Sprite250);
            if (sound) sound->PlayBGMWithIntro("bgm1_intro", "bgm1");
        } else if (phase == 1) {
            if (sound) sound->FadeOutBGM();
            BossEntrance({1, 9600, true, true, false});
        }
        break;
    case 4:
        if (phase == 0) {
            SetFog(form, 0xFF000000u, true);
            SetFogRange(25.0f, 45.0f);
            SetCamera(form, 0, 0, 0, 0, 0, 0);
            // This must follow SetCamera, which overwrites the target as well. The camera starts
            // at zero and has about 1.73 radians (0.55 times pi) to turn about x; in the reverse
            // order it would stay at zero.
            SetCameraTarget(form, 0.55f, -0.05f, 0.0f, 0.0f, 0.0f, 0.0f);
            AddBoards(TFloatColor{1.0f, 1.0f, 1.0f, 1.0f});
            if (sound) sound->PlayBGMWithIntro("bgmb_intro", "bgmb");
        } else if (phase == 1) {
            BossEntrance({0, 9600, false, true, false});
        }
        break;
    case 6:
        if (phase == 0) {
            SetFog(form, 0xFF000000u, true);
            SetFogRange(25.0f, 45.0f);
            SetCamera(form, 0.45f, -0.05f, 0.0f, 1.0f, 0.0f, 0.0f);
            auto slot = Make<tvscrollbackgroundslot>(TFloatPoint{0.0f, 20.0f}, 180.0f, 240.0f);
            slot->ModelSlot = Model104;
            AddTo(NearBackground, std::move(slot));
            if (sound) sound->PlayBGMWithIntro("bgmb_intro", "bgmb");
        }
        break;
    case 8:
        if (phase == 0) {
            SetFog(form, 0xFF000000u, true);
            SetFogRange(15.0f, 40.0f);
            SetCamera(form, 0, 0, 0, 0, 0, 0);
            SetCameraTarget(form, 0.25f, 0.0f, -0.05f, 0.0f, 0.0f, 0.0f);
            AddTube(Sprite220);
            AddBoards(TFloatColor{1.0f, 1.0f, 1.0f, 0.0f});
            if (sound) sound->PlayBGMWithIntro("bgm2_intro", "bgm2");
        } else if (phase == 1) {
            if (sound) sound->FadeOutBGM();
            if (sound) sound->PlayAmbient("anbient0");
            // Only the target is changed, so the turn begins from wherever the camera is at this
            // moment, and no cut is seen. OffsetX and OffsetY keep their earlier targets.
            form.CameraTarget.AngleX = TimesPi(-0.75f);
            form.CameraTarget.AngleY = TimesPi(-0.7f);
            form.CameraTarget.AngleZ = TimesPi(-0.3f);
            form.CameraTarget.OffsetZ = 0.0f;
            BossEntrance({3, 19200, true, true, false});
        }
        break;
    case 9:
        if (phase == 0) {
            // The music is stopped and no other is started in this chapter's steps, although its
            // table lists the bgmb pair.
            if (sound) sound->StopMusic();
            SetFog(form, 0xFF000033u, true);
            SetFogRange(25.0f, 45.0f);
            SetCamera(form, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, 25.0f);
            auto slot = Make<tvscrollbackgroundslot>(TFloatPoint{0.0f, 2.0f}, 180.0f, 240.0f);
            slot->TargetSpeed = TFloatPoint{0.0f, 32.0f};
            slot->ModelSlot = Model103;
            AddTo(NearBackground, std::move(slot));
            AddBoards(TFloatColor{1.0f, 1.0f, 1.0f, 0.0f});
        } else if (phase == 1) {
            BossEntrance({0, 9600, false, true, false});
        }
        break;
    case 10:
        if (phase == 0) {
            SetFog(form, 0xFF000000u, true);
            SetFogRange(25.0f, 45.0f);
            SetCamera(form, 0, 0, 0, 0, 0, 0);
            SetCameraTarget(form, 0.4f, -0.2f, 0.0f, 0.0f, 0.0f, 5.0f);
            AddTo(FarBackground, Make<tbackgroundgradation>());
            // The one boss that is timed, and the one that comes without the warning. The flash
            // and the delay of 420 still apply.
            BossEntrance({4, 38400, false, false, true});
            if (sound) sound->PlayAmbient("anbient0");
            if (sound) sound->PlayAmbient("resonance");
        }
        break;
    default: break;
    }
}

// The title, the key set-up and the courses ignore the phase: setting any phase of them runs all
// their steps again and adds their objects once more. The menu and the chapters tell the phases
// apart.
void SceneSteps(Tmainformstate& form, std::int32_t scene, std::int32_t phase) {
    tsonveldriver* sound = SoundDriver;
    switch (scene) {
    case -5:
        if (sound) sound->PlayBGM("op");
        SetFog(form, 0xFF000000u, true);
        SetFogRange(15.0f, 45.0f);
        SetCamera(form, 0, 0, 0, 0, 0, 0);
        TitleObjects();
        break;
    case -4:
        if (phase == 0) {
            SetFog(form, 0xFF000000u, false);
            SetCamera(form, 0.05f, 0, 0, 0, 0, 0);
            MenuObjects(form);
        } else if (phase == 1) {
            // The menu's objects are still in their lists from phase 0, so this phase resets the
            // confirm state and builds nothing.
            form.MenuConfirm = 0;
        }
        break;
    case -3:
        form.ClearAllSprites();
        form.LoadKeyConfig();
        if (sound) {
            sound->StopMusic();
            // The key must have been registered first; SetupScene loads this scene's sounds before
            // it runs the steps.
            sound->PlayBGMDelayed("selectbgm", 30);
        }
        break;
    case -2: CourseScene(form, kCourse2Captions); break;
    case -1: CourseScene(form, kCourse1Captions); break;
    default: ChapterSteps(form, scene, phase); break;
    }
}

} // namespace

void SetCamera(Tmainformstate& form, float angleX, float angleY, float angleZ, float offsetX, float offsetY,
               float offsetZ) {
    // Both structures are filled by position and their orders differ: TCamera has offsets then
    // angles, TCameraTarget angles then offsets. Swapping them would still compile, as all are
    // floats.
    form.Camera = TCamera{offsetX, offsetY, offsetZ, TimesPi(angleX), TimesPi(angleY), TimesPi(angleZ)};
    // The angles are copied from the camera, already in radians. Passing them through TimesPi
    // again would multiply by pi twice.
    form.CameraTarget = TCameraTarget{form.Camera.AngleX, form.Camera.AngleY, form.Camera.AngleZ,
                                      offsetX,           offsetY,           offsetZ};
}

void LoadCourseSprites() { LoadPictures(kCoursePictures); }
void FreeCourseSprites() { FreePictures(kCoursePictures); }

void LoadSceneResources(Tmainformstate& form, std::int32_t scene) {
    const std::span<const tscenesound> sounds = SoundsOf(scene);
    if (!sounds.empty() && SoundDriver) {
        // The decoder is needed just while the sounds are registered, so it is loaded and released
        // around the loop.
        LoadOggDecoder();
        for (const tscenesound& s : sounds) LoadSound(s.type, platform::ResourceName(s.id), s.key);
        UnloadOggDecoder();
    }

    LoadPictures(PicturesOf(scene));
    // The pictures shared by the courses come on top of each course's own table.
    // FreeSceneResources tests the same condition, so the two must stay in step.
    if (UsesCoursePictures(scene)) LoadCourseSprites();

    if (scene == -4) {
        tprofiler settings(SettingsFile());
        // A missing entry counts as level 1.
        const std::int32_t level = settings.ReadInteger("level", 1);
        // A replay keeps only 0 or 1 and reads any other level as 0; the game plays what it keeps.
        Level = level == 1 ? 1 : 0;
        form.ScoreName = settings.ReadString("scorename", "");
    }
}

// Mirrors the picture half of LoadSceneResources. Going from one course to the other frees the 19
// shared pictures and loads them again.
void FreeSceneResources(Tmainformstate&, std::int32_t scene) {
    FreePictures(PicturesOf(scene));
    if (UsesCoursePictures(scene)) FreeCourseSprites();

    if (scene == -4) {
        tprofiler settings(SettingsFile());
        // Leaving the menu stores the level in use then. Since loading reduces it to 0 or 1, a
        // stored 2 comes in as 0 and, if left alone, is written back as 0.
        settings.WriteInteger("level", Level);
    }
}

void ShowWarning() {
    PlaySE("caution");
    for (const std::int32_t delay : {0, 45, 90, 135}) {
        // The pulses start 45 apart. An alpha of 0x77 is about 47 percent, so the field stays
        // visible through the red.
        auto pulse = tfullscreenfilter::CreateFadeIn(0x77FF0000u, 20);
        pulse->AutoReverse = 1;
        pulse->StartDelay = delay;
        AddTo(Effects, std::move(pulse));
    }
    AddTo(Effects, Blinking(14, 314, Sprite249, 0, 360));
    AddTo(Effects, Make<tfadeoutline>(341));
}

// Used for a change of phase as well as of scene. The order matters: the new numbers are stored
// first, resources are swapped next, then the steps run, and PrevScene is updated last.
void SetupScene(Tmainformstate& form, std::int32_t scene, std::int32_t phase) {
    form.Scene = scene;
    form.Phase = phase;

    // No picture is left selected before the old scene's pictures may be freed.
    if (BitmapControler) BitmapControler->SelectTexture(-1);
    PlaySE("blank");

    // A mere change of phase keeps the loaded pictures. Freeing has to come before loading:
    // picture 140 has one index shared by several tables, so freeing second would drop the picture
    // the new scene had just loaded.
    if (scene != form.PrevScene) {
        FreeSceneResources(form, form.PrevScene);
        LoadSceneResources(form, scene);
    }

    // The frame count restarts with each phase too, not just with a new scene.
    form.SceneFrame = 0;

    SceneSteps(form, scene, phase);

    // Set only now, because the swap above needs the old scene's number to know what to free.
    form.PrevScene = scene;
}

void SendFogColor(std::uint32_t rgb) { SendRenderState(platform::D3DRENDERSTATE_FOGCOLOR, rgb); }
