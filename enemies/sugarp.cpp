/*
 * Runs the boss's fight: moves it, changes its phase, picks and fires its attacks, shows its
 * captions and plays its death. Move fixes the order of a frame: captions, phase change, bit
 * refill, the close-range gun, then, once Pause has run out, Announce and AttackStep. PhaseStep
 * selects the attack set, and AttackState the point reached in it: -1 picks a course, 0 and 1
 * fire, -3 ends a pattern, -2 fires a beam at the ship. Volley counts the steps of the running
 * attack and returns to 0 with a new course. Kill starts the dying, StartDeathBlast follows
 * partway through it, and Vanish ends it.
 */
#include "enemies/sugarp.h"

#include "display/sxmesh2.h"
#include "enemies/beamgenerator.h"
#include "enemies/bit.h"
#include "enemies/bossbacklight.h"
#include "enemies/enemyfire.h"
#include "enemies/enemyshot.h"
#include "enemies/spreadbombshot.h"
#include "enemies/trapshot.h"
#include "enemies/zabcreater.h"
#include "player/lockedmarker.h"
#include "player/lockonlaser.h"
#include "player/lockonsystem.h"
#include "shell/mainformstate.h"
#include "sprites/bomb.h"
#include "sprites/effectsupport.h"
#include "sprites/ff.h"
#include "sprites/flatlightparticle.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/noise.h"
#include "sprites/particlecoreex2.h"
#include "sprites/sharedscenery.h"
#include "sprites/shockwave2d.h"
#include "sprites/simplesprite.h"
#include "sprites/slowshockwave.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle3d.h"
#include "support/rand_mt_d5.h"

#include <vector>

namespace {

// Angles count 1024 to the turn. The cast may cut off high bits, yet the direction stays the same
// because 65536 is 64 whole turns, so growing sums such as Angle in ScriptedPhase5 need no
// wrapping of their own.
std::int16_t Turn(std::int32_t angle) { return static_cast<std::int16_t>(angle); }

// Gives 0 without a controller; a caption placed with it then starts at the middle of the field
// instead of being centred on it.
std::int32_t PictureWidth(std::int32_t index) { return BitmapControler ? BitmapControler->GetWidth(index) : 0; }
std::int32_t PictureHeight(std::int32_t index) { return BitmapControler ? BitmapControler->GetHeight(index) : 0; }

struct tcaptionpanel {
    // An address, not a value: the table is built once, on the first call, while the picture index
    // is read when the panel is made.
    std::int32_t* sprite;
    std::int32_t y, startDelay, lifeLimit;
};

// One set of captions, shown when Variant and CaptionStep match and the boss's share of hit points
// is strictly under below.
struct tcaptionstep {
    std::int32_t variant, step;
    ext below;
    std::vector<tcaptionpanel> panels;
};

// The steps of a variant must run from 0 without a gap: CaptionStep goes up by one per shown row,
// and a missing number would end the captions there.
const std::vector<tcaptionstep>& CaptionTable() {
    static const std::vector<tcaptionstep> table = {
        {0, 0, 0.75L, {{&Sprite281, 154, 0, 360}, {&Sprite282, 174, 60, 360}, {&Sprite283, 194, 120, 360}}},
        {0, 1, 0.25L, {{&Sprite284, 154, 0, 360}, {&Sprite285, 174, 60, 360}, {&Sprite286, 194, 120, 360}}},
        {3, 0, 0.87L,
         {{&Sprite272, 154, 0, 540},
          {&Sprite273, 174, 120, 540},
          {&Sprite274, 194, 240, 540},
          {&Sprite275, 214, 360, 540},
          {&Sprite276, 154, 720, 900}}},
        {3, 1, 0.62L, {{&Sprite276, 154, 720, 900}}},
        {3, 2, 0.37L, {{&Sprite276, 154, 720, 900}}},
    };
    return table;
}

// The announcement caption and LifeLimit by phase; null sprite for none.
std::int32_t* AnnouncementPicture(std::int32_t phase, std::int32_t& lifeLimit) {
    // The value for phases 0 to 3. Other phases reach the second switch with 480, which is written
    // even when the result is null.
    lifeLimit = 240;
    switch (phase) {
    case 0:
    case 2: return &Sprite289;
    case 1: return &Sprite253;
    case 3: return &Sprite288;
    default: break;
    }
    lifeLimit = 480;
    switch (phase) {
    case 5: return &Sprite297;
    case 6: return &Sprite298;
    case 7: return &Sprite299;
    case 8: return &Sprite300;
    default: return nullptr;
    }
}

// Takes ownership in either case: with no list the sprite is destroyed on return.
void AddTo(tspritelist* list, std::unique_ptr<tsprite> s) {
    if (list) list->Add(std::move(s));
}

} // namespace

tsugarp::tsugarp(std::int32_t x, std::int32_t y, std::int32_t variant, std::int32_t hitPoints) {
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    SetZ(0);
    Drag96 = 1;
    Variant = variant;
    Persistent = 1;
    Rotation3D.X = Single(kPi / 4);
    HitBox = {-24, -24, 24, 24};
    // Move and Draw test DieCount against fixed numbers, so this start sets the timing of the
    // death: the blast at 360 comes 100 counts in, and the model disappears at 18.
    DieTime = 460;
    DieCount = 460;
    HitPoints = hitPoints;
    MaxHitPoints = hitPoints;
    ScoreValue = 0;
    // Makes the first AttackStep choose a course before it fires.
    AttackState = -1;
    MaxImpulse = 4.0f;
}

// Tilts the model once per push, one way for an upward push and the other way for a level or
// downward one. Move then eases the tilt back towards a quarter of pi. A spin of 0.1 tilts by
// 0.314, which takes 50 frames at 0.00628 a frame.
void tsugarp::Push(TFloatPoint v, float spin) {
    tenemy::Push(v, spin);
    if (v.Y < 0)
        Rotation3D.X = Single(Rotation3D.X + kPi * spin);
    else
        Rotation3D.X = Single(Rotation3D.X - kPi * spin);
}

// ---- helpers ----

void tsugarp::NextScene() {
    if (mainform) mainform->SetupScene(mainform->Scene, mainform->Phase + 1);
}

void tsugarp::RemoveBits() {
    if (Enemies) Enemies->ExtractAll<tbit>();
}

// Goes by type alone, so a bit that is already dying still counts while it is in the list.
bool tsugarp::HasBits() {
    if (!Enemies) return false;
    for (std::int32_t i = 0; i < Enemies->Count(); ++i)
        if (dynamic_cast<tbit*>(Enemies->Items(i))) return true;
    return false;
}

void tsugarp::VanishEnemyShots() {
    if (EnemyBullets) EnemyBullets->VanishEach();
}

void tsugarp::RemoveLockedMarkers() {
    if (Effects) Effects->ExtractAll<tlockedmarker>();
}

void tsugarp::RemoveLockOnLasers() {
    if (PlayerWeapons) PlayerWeapons->ExtractAll<tlockonlaser>();
}

// Draws text with its right end at x, 5 pixels to a character. Characters other than digits and
// the percent sign are skipped but keep their place. The ten digit pictures must have consecutive
// indices from Sprite171.
void tsugarp::DrawDigits(const std::string& text, std::int32_t x, std::int32_t y) {
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        std::int32_t sprite = -1;
        if (c >= '0' && c <= '9')
            sprite = Sprite171 + (c - '0');
        else if (c == '%')
            sprite = Sprite181;
        else
            continue;
        // i - length is negative, which puts the text left of x: in "24" the 2 starts at x - 10
        // and the 4 at x - 5.
        b->DrawSprite(sprite, x + 5 * (i - length), y, b->GetWidth(sprite), b->GetHeight(sprite), 255);
    }
}

// ---- frame ----

void tsugarp::Move() {
    tenemy::Move();
    if (Age < StartDelay) return;
    // Steps towards a quarter of pi without a dead zone, so at rest the tilt rocks by about one
    // step of 0.00628 around it.
    if (Rotation3D.X < kPi / 4)
        Rotation3D.X = Single(Rotation3D.X + 2 * kPi / 1000);
    else
        Rotation3D.X = Single(Rotation3D.X - 2 * kPi / 1000);
    if (State == Alive)
        Rotation3D.Z = Single(Rotation3D.Z - 0.01L);
    else
        Rotation3D.Y = Single(Rotation3D.Y - 0.0015L);
    // Comes before the dying branch, so the Spin it sets already turns the model in this frame.
    if (DieCount == 360) StartDeathBlast();
    if (State != Alive) {
        // Spin loses 4 percent a frame. Starting from -0.05, the turns add up to at most 0.05 /
        // 0.04 = 1.25 radians, so the wreck tips over and settles.
        Rotation3D.X = Single(static_cast<ext>(Rotation3D.X) + Spin);
        Spin = Single(Spin * 0.96L);
        Velocity = ScaleToLength(Velocity, Single(0.96L * VectorLength(Velocity)));
        SetZ(Single(Z + 0.01L));
        // A dying boss goes no further: no captions, phase changes, timers or shots.
        return;
    }
    if (Impulse.X != 0 || Impulse.Y != 0) {
        --Age; // the clock, timers and attacks stand still while knocked back
        return;
    }
    ShowCaptions();
    ChangePhase();
    // Counted down after ChangePhase, so a phase given 1500 is first drawn with 1499, which shows
    // as 24 seconds.
    if (PhaseTimer > 0) --PhaseTimer;
    RefillBits();

    const tplayer* player = GetPlayer();
    if (Level == 0 && player) {
        // On level 0 the boss also fires at a ship within 114 pixels, or at one at any distance
        // while MachineGunTimer runs. This stands before the Pause test, so the gun keeps going
        // during the rests between attacks.
        if ((RoundedDistance(*this, *player) <= 114 || MachineGunTimer > 0) && Age % 4 == 0) {
            FireEnemyShot(RoundX(), RoundY(), AimFrom(*this, *player, 7.2f), Sprite106);
            PlaySound("enemy_machinegun");
        }
    }
    if (MachineGunTimer > 0) --MachineGunTimer;

    // The frame that brings Pause to 0 still returns, so a Pause of 120 holds back Announce and
    // AttackStep for 120 frames. FullPhaseChange cuts it short by setting 0.
    if (Pause > 0) {
        Pause = Single(Pause - 1.0L);
        if (Pause < 0) Pause = 0;
        return;
    }
    Announce();
    AttackStep();
}

void tsugarp::ShowCaptions() {
    if (Variant != 0 && Variant != 3) return;
    const ext fraction = static_cast<ext>(HitPoints) / MaxHitPoints;
    for (const tcaptionstep& step : CaptionTable()) {
        if (step.variant != Variant || step.step != CaptionStep) continue;
        // One row at most per frame. If the hit points of variant 0 drop from 80 to 20 percent at
        // once, the row for 0.75 is added now and the one for 0.25 in the next frame.
        if (!(fraction < step.below)) return;
        for (const tcaptionpanel& p : step.panels) {
            const std::int32_t sprite = *p.sprite;
            auto panel = Make<tff>((FieldWidth - PictureWidth(sprite)) / 2, p.y, -1, -1, ZeroVector, 64, sprite);
            panel->Style = 2;
            panel->StartDelay = p.startDelay;
            panel->LifeLimit = p.lifeLimit;
            AddTo(Overlay.get(), std::move(panel));
        }
        ++CaptionStep;
        return;
    }
}

// Clears the field for a new phase and restarts the attack machine. Pause must become 0 here, or
// the announcement and the first attack would wait for the rest of the old attack's pause.
// PhaseTimer is left alone, so a timed phase has to set it after this call.
void tsugarp::FullPhaseChange(std::int32_t phase) {
    RemoveBits();
    RemoveLockedMarkers();
    RemoveLockOnLasers();
    VanishEnemyShots();
    if (mainform && mainform->LockOn) mainform->LockOn->ReleaseAll();
    AttackState = -1;
    Volley = 0;
    Pause = 0;
    PhaseStep = phase;
}

void tsugarp::ChangePhase() {
    const ext fraction = static_cast<ext>(HitPoints) / MaxHitPoints;
    switch (Variant) {
    case 3:
        // Each threshold also needs the phase before it, so a big hit cannot skip one: a fall from
        // 80 to 40 percent gives phase 1 in this frame and phase 2 in the next.
        if (PhaseStep == 0 && fraction < 0.75L) {
            FullPhaseChange(1);
        } else if (PhaseStep == 1 && fraction < 0.5L) {
            FullPhaseChange(2);
            AddTo(Overlay.get(), tfullscreenfilter::CreateFadeOut(0xFFFFFFFF, 16));
        } else if (PhaseStep == 2 && fraction < 0.25L) {
            FullPhaseChange(3);
        }
        break;
    case 4:
        // Timed phases run in the order 6, 7, 8, 5. Phase 6 gets no time here: if PhaseTimer is
        // still 0 when it begins, the boss passes straight on to 7.
        if (PhaseTimer != 0) break;
        switch (PhaseStep) {
        case 6:
            FullPhaseChange(7);
            PhaseTimer = 1500;
            break;
        case 7:
            FullPhaseChange(8);
            PhaseTimer = 1500;
            break;
        case 8:
            FullPhaseChange(5);
            PhaseTimer = 1500;
            break;
        case 5:
            NextScene();
            // No case matches -1, so the scene is advanced once, and the boss then neither
            // announces nor attacks.
            PhaseStep = -1;
            break;
        default: break;
        }
        break;
    case 1:
        // A lighter change than FullPhaseChange: bits, bullets and lock-ons stay. The half is
        // rounded down, so with 101 hit points it comes at 50.
        if (PhaseStep == 0 && HitPoints <= MaxHitPoints / 2) {
            AttackState = -1;
            Volley = 0;
            Pause = 0;
            PhaseStep = 1;
        }
        break;
    default: break;
    }
}

// A zero or negative count adds nothing; RefillBits relies on this when there are more bits than
// wanted.
void tsugarp::AddBits(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) AddTo(Enemies.get(), Make<tbit>(RoundX(), RoundY(), 0));
}

void tsugarp::RefillBits() {
    // Looked at once in 720 counts of Age, so bits that were shot down are not replaced at once.
    // The larger group from Announce is allowed to shrink to 2, or to 1 on other levels.
    if ((PhaseStep != 1 && PhaseStep != 3) || Age % 720 != 0) return;
    std::int32_t count = 0;
    if (Enemies)
        for (std::int32_t i = 0; i < Enemies->Count(); ++i)
            if (dynamic_cast<tbit*>(Enemies->Items(i))) ++count;
    const std::int32_t wanted = Level == 0 ? 2 : 1;
    AddBits(wanted - count);
}

void tsugarp::Announce() {
    // Runs once per phase, because AnnouncedPhase is brought level below. It is called before
    // AttackStep, so the shock wave and caption come ahead of the phase's first shot.
    if (PhaseStep != -1 && PhaseStep != AnnouncedPhase) {
        AddTo(Effects.get(), Make<tshockwave2d>(RoundX(), RoundY(), ZeroVector, 18, 1024, Sprite187));
        PlaySound("es");
        if (mainform) mainform->Freeze = 24;
        std::int32_t lifeLimit = 0;
        if (std::int32_t* picture = AnnouncementPicture(PhaseStep, lifeLimit)) {
            const std::int32_t sprite = *picture;
            auto caption = tsimplesprite::CreateBlinking((FieldWidth - PictureWidth(sprite)) / 2,
                                                         (FieldHeight - PictureHeight(sprite)) / 2, ZeroVector, sprite);
            caption->LifeLimit = lifeLimit;
            AddTo(Effects.get(), std::move(caption));
        }
        if (PhaseStep == 1 || PhaseStep == 3) AddBits(Level == 0 ? 4 : 2);
    }
    AnnouncedPhase = PhaseStep;
}

// ---- death ----

void tsugarp::Kill() {
    tenemy::Kill();
    AddTo(Overlay.get(), tfullscreenfilter::CreateFadeOut(0xFFFFFFFF, 8));
    RemoveBits();
    PlaySound("bomb2");
}

// Serial ties the glow and the particle core to this boss. The core is stopped in Vanish.
void tsugarp::StartDeathBlast() {
    const std::int32_t x = RoundX(), y = RoundY();
    AddTo(Effects.get(), Make<tbossbacklight>(x, y, 360, Sprite115, Sprite116, Serial));
    AddTo(Effects.get(), Make<tbomb>(x - 16, y - 16, 256, 256, ZeroVector, Sprite141));
    Spin = -0.05f;
    PlaySound("bomb2");
    AddTo(Effects.get(), Make<tparticlecoreex2>(x, y, 140, Serial, Sprite112));
}

void tsugarp::Vanish() {
    tenemy::Vanish();
    auto noise = Make<tnoise>(30);
    noise->StartDelay = 180;
    AddTo(Effects.get(), std::move(noise));
    noise = Make<tnoise>(10);
    noise->StartDelay = 240;
    AddTo(Effects.get(), std::move(noise));

    auto caption =
        tsimplesprite::CreateBlinking(FieldWidth - PictureWidth(Sprite118) - 16, BottomLineY, ZeroVector, Sprite118);
    caption->StartDelay = 180;
    caption->LifeLimit = 420;
    caption->Blink = 1;
    AddTo(Effects.get(), std::move(caption));

    const std::int32_t x = RoundX(), y = RoundY();
    const float tilts[3][3] = {{0.25f, 0.0f, 0.0f}, {0.25f, -0.75f, 0.0f}, {0.25f, 0.75f, 0.0f}};
    for (const auto& t : tilts)
        AddTo(Effects.get(), Make<tslowshockwave>(x, y, ZeroVector, t[0], t[1], t[2], 230, 800, Sprite111));

    // Three random draws per triangle, in the order x, y, z. For draws from 0 to 1 the velocity
    // parts lie between -0.05 and 0.05.
    for (int i = 0; i < 128; ++i) {
        const float r1 = RandomSingle();
        const float r2 = RandomSingle();
        const float r3 = RandomSingle();
        const TVec3 v{Single(0.1L * r1 - 0.05L), Single(0.1L * r2 - 0.05L), Single(0.1L * r3 - 0.05L)};
        AddTo(Effects.get(), Make<ttriangleparticle3d>(v, X, Y, 0.0f, 0.05f, 240));
    }
    PlaySound("bossdead2");
    if (Effects)
        for (std::int32_t i = 0; i < Effects->Count(); ++i) {
            tsprite* s = Effects->Items(i);
            // Marks the sprites instead of taking them out, so the list does not change while it
            // is being walked.
            if (dynamic_cast<tparticlecoreex2*>(s) || dynamic_cast<tflatlightparticle*>(s)) s->State = Dead;
        }
    if (AdvanceOnDeath) NextScene();
}

void tsugarp::Draw() {
    tenemy::Draw();
    // Hides the model for the last 18 counts of the dying.
    if (!IsStarted() || DieCount <= 18) return;
    tbitmapcontroler* b = BitmapControler;
    if (!b) return;
    b->SetBlendOpaque();
    b->SetZEnable(true);
    b->SetFogEnable(true);
    b->SetColorKeyEnable(false);
    b->SetMaterialColor(1, 0, 0, 0);
    b->SelectTexture(-1);
    // The depth is a fixed 0: the Z that Move raises during the dying does not shift the model.
    const D3DMATRIX m =
        EulerMatrixOffset(Rotation3D.X, Rotation3D.Y, Rotation3D.Z, ScreenToWorldX(X), ScreenToWorldY(Y), 0);
    if (TSXMesh2* model = b->ModelOf(Model101)) model->DrawSolid(m);
    // The countdown stands still but stays visible while the boss is knocked back or dying, since
    // Move returns before it lowers PhaseTimer. The last 59 counts show as 00.
    if (PhaseTimer > 0) {
        const std::int32_t seconds = PhaseTimer / 60;
        std::string text = std::to_string(seconds);
        if (text.size() < 2) text.insert(text.begin(), '0');
        DrawDigits(text, (FieldWidth - 4) / 2, 16);
    }
}

// ---- attack step ----

TFloatPoint tsugarp::Aimed() const {
    const tplayer* player = GetPlayer();
    if (!player) return {0.0f, 0.0f};
    return {static_cast<float>(player->RoundX() - RoundX()), static_cast<float>(player->RoundY() - RoundY())};
}

void tsugarp::AddBeamGenerator(TFloatPoint target) {
    AddTo(EnemyBullets.get(), Make<tbeamgenerator>(RoundX(), RoundY(), 30, target, Serial));
}

// Replaces Velocity by a slow pull of 0.2 pixels a frame towards the field's centre column at
// height 200. The timed phases call it repeatedly, which also ends the dash that MoveAndChoose
// gave.
void tsugarp::DriftToCentre() {
    const TFloatPoint d{Single(static_cast<ext>(FieldCentreX) - X), Single(200.0L - Y)};
    Velocity = SetVectorLength(d, 0.2f);
}

void tsugarp::AttackStep() {
    const tplayer* player = GetPlayer();
    // A pattern has ended. Except for variant 1, a beam follows with a chance of 1 in 2 on level 0
    // and 1 in 3 otherwise; if not, the boss rests for 120 frames and picks a new course.
    if (AttackState == -3) {
        bool waitForPlayer = false;
        if (Variant != 1) {
            const std::int32_t n = Level == 0 ? 2 : 3;
            if (RandomInt(n) == 0) {
                if (player) {
                    AttackState = -2;
                    return;
                }
                // The draw asked for a beam but there is no ship. The state stays -3 and the draw
                // is repeated in the next frame, until it fails or the ship is back.
                waitForPlayer = true;
            }
        }
        if (!waitForPlayer) {
            if (Variant != 1 && PhaseStep > 1 && Level == 0) {
                auto creater = Make<tzabcreater>(1);
                creater->Limit = 4;
                creater->ShotKind = 1;
                creater->Score = 0;
                AddTo(Effects.get(), std::move(creater));
            }
            AttackState = -1;
            Pause = 120;
            return;
        }
    } else if (AttackState == -2) {
        // Without a ship the state stays -2, and the beam is held until there is one.
        if (player) {
            Velocity = {0.0f, 0.0f};
            AddBeamGenerator({0.0f, 0.0f});
            AttackState = -1;
            Pause = 120;
            return;
        }
    } else if (AttackState == -1) {
        // Sets the state to 0 and goes on to the switch, so an attack may fire in the frame in
        // which it was chosen.
        MoveAndChoose();
    }
    switch (PhaseStep) {
    case 0:
    case 2: RunPattern(); break;
    case 1: ScriptedPhase1(); break;
    case 3: ScriptedPhase3(); break;
    case 5: ScriptedPhase5(); break;
    case 6: ScriptedPhase6(); break;
    case 7: ScriptedPhase7(); break;
    case 8: ScriptedPhase8(); break;
    default: break;
    }
}

// Sets the velocity for the next attack and, in phases 0 and 2, draws the pattern with its
// parameters. The scripted phases use the movement and the reset of Volley but not Pattern.
void tsugarp::MoveAndChoose() {
    const std::int32_t x = RoundX(), y = RoundY();
    // Outside the field at the sides or the top the boss rushes back in at 8 pixels a frame, with
    // 120 frames of machine gun as cover. Below the field it falls under the ordinary case, which
    // sends it up.
    if (x > FieldWidth || x < 0) {
        const float r = RandomSingle();
        Velocity = {x > FieldWidth ? -8.0f : 8.0f, Single(2 * static_cast<ext>(r) - 1)};
        MachineGunTimer = 120;
    } else if (y < 0) {
        const float r = RandomSingle();
        Velocity = {Single(2 * static_cast<ext>(r) - 1), 8.0f};
        MachineGunTimer = 120;
    } else {
        // Heads for the other half at 0 to 7 pixels a frame. Vertically it goes down by 3 to 5
        // when high, up by 6 to 11 when below the centre, and up by 0 to 5 in between, which keeps
        // it in the upper part.
        const std::int32_t sign = x < FieldCentreX ? 1 : -1;
        const std::int32_t vx = sign * RandomInt(8);
        std::int32_t vy = 0;
        if (y < FieldCentreY - 64)
            vy = 3 + RandomInt(3);
        else if (y > FieldCentreY)
            vy = -6 - RandomInt(6);
        else
            vy = -RandomInt(6);
        Velocity = {static_cast<float>(vx), static_cast<float>(vy)};
    }
    Drag96 = 1;

    if (PhaseStep == 0 || PhaseStep == 2) {
        if (Variant == 0) {
            // Draws again until the pattern is allowed, which leaves 0, 3, 4, 5, 6 and 8 with
            // equal chances.
            do
                Pattern = RandomInt(9);
            while (Pattern == 1 || Pattern == 2 || Pattern == 7);
        } else if (Variant == 1) {
            Pattern = RandomInt(5);
        } else {
            Pattern = RandomInt(9);
        }
        Direction = 0;
        Volley = 0;
        switch (Pattern) {
        case 3: SpiralAngle = -288; break;
        case 4:
            PatternInterval = 15;
            PatternCount = 4 + RandomInt(4);
            break;
        case 5:
        case 6:
            PatternInterval = 5;
            PatternCount = 6;
            // The ship's position is taken once here, so the bomb line stays where the ship was at
            // the choice, even if it moves during the six throws. Without a ship the former target
            // remains.
            if (const tplayer* player = GetPlayer()) BombTarget = {player->RoundX(), player->RoundY()};
            BombSide = RandomInt(2);
            if (Pattern == 6) PlaySound("prebomb");
            break;
        case 7:
            PatternInterval = 2;
            PatternCount = Level == 0 ? 18 : 9;
            break;
        default: break;
        }
    }
    AttackState = 0;
    Volley = 0;
}

void tsugarp::RunPattern() {
    const tplayer* player = GetPlayer();
    const bool level0 = Level == 0;
    const std::int32_t interval = static_cast<std::int32_t>(Round(PatternInterval));
    switch (Pattern) {
    case 0: {
        // Both levels last 96 frames: 48 volleys 2 frames apart or 24 volleys 4 apart. About one
        // bullet in eight is faster and aimed straight; the others scatter up to 192/1024 of a
        // turn, or 67.5 degrees, to either side.
        if (!player || Age % (level0 ? 2 : 4) != 0) break;
        for (int i = 0; i < 2; ++i) {
            if (RandomInt(8) == 0) {
                const float r = RandomSingle();
                const float speed = level0 ? Single(4 + 4 * static_cast<ext>(r)) : Single(3 + 3 * static_cast<ext>(r));
                FireEnemyShot(RoundX(), RoundY(), SetVectorLength(Aimed(), speed), Sprite106);
            } else {
                const float r = RandomSingle();
                const float speed = level0 ? Single(2 + 5 * static_cast<ext>(r)) : Single(2 + 3 * static_cast<ext>(r));
                const std::int32_t turn = RandomInt(384) - 192;
                FireEnemyShot(RoundX() - 8, RoundY() - 8, RotateVector1024(SetVectorLength(Aimed(), speed), Turn(turn)),
                              Sprite106);
            }
        }
        PlaySound("enemy_machinegun");
        ++Volley;
        if (Volley == (level0 ? 48 : 24)) AttackState = -3;
        break;
    }
    case 1: {
        if (!player || Age % 2 != 0) break;
        // The aim is taken at the start of a sweep and then held. Volleys 0 to 15 turn from -256
        // up to 224 around it, volleys 16 to 31 from 256 down to -224 around a new aim.
        if (Volley == 0) {
            AimDirection = Aimed();
            Angle = -256;
            Direction = 0;
        } else if (Volley == 16) {
            AimDirection = Aimed();
            Angle = 256;
            Direction = 1;
        }
        if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(),
                                          RotateVector1024(SetVectorLength(AimDirection, 4.0f), Turn(Angle)), Sprite106))
            s->SetShape(1);
        ++Volley;
        Angle += Direction == 0 ? 32 : -32;
        PlaySound("enemy_machinegun");
        if (Volley == 32) AttackState = -3;
        break;
    }
    case 2: {
        if (!player) break;
        const std::int32_t count = level0 ? 13 : 7;
        const std::int32_t step = level0 ? 32 : 64;
        const ext factor = level0 ? 0.88L : 0.8L;
        float speed = 7.0f;
        AimDirection = Aimed();
        // A fan from one side to the other, 12 steps of 32 or 6 of 64, both 384 in total. The
        // bullets slow down along it, from 7 to about 1.5 on level 0, which bends the fan into a
        // curve. The side changes with the parity of Volley, so Volley may go up only after the
        // loop.
        Angle = Volley % 2 == 0 ? -192 : 192;
        for (std::int32_t i = 0; i < count; ++i) {
            if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(),
                                              RotateVector1024(SetVectorLength(AimDirection, speed), Turn(Angle)),
                                              Sprite106))
                s->SetShape(1);
            speed = Single(speed * factor);
            Angle += Volley % 2 == 0 ? step : -step;
            PlaySound("enemy_machinegun");
        }
        ++Volley;
        Pause = 15;
        if (Volley == 5) AttackState = -3;
        break;
    }
    case 3: {
        if (!player || (!level0 && Age % 2 != 0)) break;
        const float speed = level0 ? 4.8f : 3.2f;
        const std::int32_t step = level0 ? 36 : 72;
        const TFloatPoint aim = SetVectorLength(Aimed(), speed);
        FireEnemyShot(RoundX(), RoundY(), RotateVector1024(aim, Turn(SpiralAngle)), Sprite106);
        FireEnemyShot(RoundX(), RoundY(), RotateVector1024(aim, Turn(8 - SpiralAngle)), Sprite106);
        SpiralAngle += Direction == 1 ? -step : step;
        // The step must divide the 576 between the limits, as 36 and 72 do. A sweep then takes 16
        // or 8 volleys and lands on the limit, and the next step leads away from it, so Direction
        // flips once. The 48 or 24 volleys make three sweeps.
        if (SpiralAngle >= 288 || SpiralAngle <= -288) Direction = 1 - Direction;
        PlaySound("enemy_machinegun");
        ++Volley;
        if (Volley == (level0 ? 48 : 24)) AttackState = -3;
        break;
    }
    case 4: {
        // The test for 0 keeps the remainder from dividing by zero.
        if (!player || interval == 0 || Age % interval != 0) break;
        auto shot = Make<tspreadbombshot>(RoundX(), RoundY(), SetVectorLength(Aimed(), level0 ? 8.0f : 5.6f),
                                          TPoint{player->RoundX(), player->RoundY()}, Sprite106);
        AddTo(EnemyBullets.get(), std::move(shot));
        ++Volley;
        if (Volley == PatternCount) AttackState = -3;
        break;
    }
    case 5:
    case 6: {
        if (!player || interval == 0 || Age % interval != 0) break;
        std::int32_t tx = 0, ty = 0;
        // Pattern 5 lays a row of six bombs across the field, 96 pixels apart at x 0 to 480 or
        // mirrored from the right, at about the target's height. Pattern 6 lays a column, 128
        // apart, at about the target's x.
        if (Pattern == 5) {
            ty = BombTarget.Y - 48 + RandomInt(96);
            tx = BombSide == 0 ? 96 * Volley : FieldWidth - 96 * Volley;
        } else {
            tx = BombTarget.X - 48 + RandomInt(96);
            ty = BombSide == 0 ? 128 * Volley : FieldHeight - 128 * Volley;
        }
        const TFloatPoint d{static_cast<float>(tx - RoundX()), static_cast<float>(ty - RoundY())};
        auto shot = Make<tspreadbombshot>(RoundX(), RoundY(), SetVectorLength(d, level0 ? 6.4f : 4.8f), TPoint{tx, ty},
                                          Sprite106);
        AddTo(EnemyBullets.get(), std::move(shot));
        ++Volley;
        if (Volley == 6) {
            Pause = 45;
            AttackState = -3;
        }
        break;
    }
    case 7: {
        if (!player || interval == 0 || Age % interval != 0) break;
        const float r = RandomSingle();
        const float speed = Single(1 + 2 * static_cast<ext>(r));
        // One of nine directions, 32 apart from -128 to 128, that is up to 45 degrees to either
        // side of the ship.
        const std::int32_t turn = 32 * RandomInt(9) - 128;
        AddTo(EnemyBullets.get(),
              Make<ttrapshot>(RoundX(), RoundY(), RotateVector1024(SetVectorLength(Aimed(), speed), Turn(turn))));
        PlaySound("zakoshoot");
        ++Volley;
        if (Volley == PatternCount) AttackState = -3;
        break;
    }
    case 8: {
        if (Age % 30 != 0) break;
        Velocity = {0.0f, 0.0f};
        if (player) {
            // The first two beams are given the ship's present position, which it can leave during
            // the charge; the third gets (0, 0) and so follows it until the shot.
            const TFloatPoint target = Volley == 2 ? TFloatPoint{0.0f, 0.0f}
                                                   : TFloatPoint{static_cast<float>(player->RoundX()),
                                                                 static_cast<float>(player->RoundY())};
            AddBeamGenerator(target);
        }
        // Counts without a ship too, so this pattern ends after three steps in any case. It goes
        // to -1 directly and skips the extra beam that -3 may bring.
        ++Volley;
        if (Volley == 3) {
            Pause = 120;
            AttackState = -1;
        }
        break;
    }
    default: break;
    }
}

void tsugarp::ScriptedPhase1() {
    if (AttackState != 0 || Age % 20 != 0) return;
    Angle = 0;
    const std::int32_t k = Volley % 5;
    // Five volleys, 20 frames apart, make a round. The fifth, k = 4, sets the long pause but is
    // still fired below; after the pause MoveAndChoose starts Volley at 0 again.
    if (k == 0) {
        Volley = 0;
    } else if (k == 4) {
        if (Level == 0 && !HasBits()) AddBeamGenerator({0.0f, 0.0f});
        Pause = 180;
        AttackState = -1;
    }
    if (GetPlayer()) {
        const bool level0 = Level == 0;
        const std::int32_t count = level0 ? 26 : 13;
        const std::int32_t step = level0 ? 24 : 48;
        const ext decrement = level0 ? 0.16L : 0.32L;
        float speed = 5.6f;
        // A spiral arm that starts straight up, wherever the ship is. On level 0 it covers 25
        // steps of 24, or 600/1024 of a turn, while the speed falls from 5.6 to 1.6. Direction
        // changes after a volley, so the arms wind alternately left and right.
        for (std::int32_t i = 0; i < count; ++i) {
            if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(),
                                              RotateVector1024(SetVectorLength({0.0f, -1.0f}, speed), Turn(Angle)),
                                              Sprite106)) {
                s->BurstStart();
                s->SetShape(1);
            }
            Angle += Direction == 0 ? step : -step;
            speed = Single(speed - decrement);
        }
        PlaySound("enemyshot");
    }
    Direction = 1 - Direction;
    ++Volley;
}

void tsugarp::ScriptedPhase3() {
    const tplayer* player = GetPlayer();
    const bool level0 = Level == 0;
    if (AttackState == 0) {
        if (Age % 50 != 0) return;
        if (Volley == 3) {
            AttackState = 1;
            Pause = 10;
            Volley = -1;
            return;
        }
        // Turns the rings by 12 per volley, 0, 12 and 24, so that later bullets fly into the gaps
        // of the earlier ones.
        Angle = 12 * Volley;
        if (player) {
            AimDirection = Aimed();
            const std::int32_t count = level0 ? 32 : 16;
            const std::int32_t step = level0 ? 32 : 64;
            // Two rings on the same directions: the first adds 32 times 32, or 16 times 64, which
            // is 1024 and a full turn, so Angle need not be set back. They differ in behaviour.
            for (const std::int32_t behaviour : {1, 2}) {
                for (std::int32_t i = 0; i < count; ++i) {
                    if (tenemyshot* s = FireEnemyShot(
                            RoundX(), RoundY(), RotateVector1024(SetVectorLength(AimDirection, 6.0f), Turn(Angle)),
                            Sprite106)) {
                        s->BurstStart();
                        s->SetBehaviour(behaviour);
                        s->SetShape(2);
                        s->Speed = 2.4f;
                    }
                    Angle += step;
                }
            }
            PlaySound("enemyshot");
        }
        ++Volley;
    } else if (AttackState == 1) {
        if (Age % 2 != 0) return;
        if (Volley == -1) {
            Direction = 0;
            Angle = -256;
            Volley = 0;
            return;
        }
        if (Volley == 64) {
            AttackState = -1;
            Pause = 120;
            return;
        }
        // Four sweeps of 16 shots between -256 and 256. At a turning point the direction is
        // reversed and a short pause set, but this frame's shot is still fired.
        if (Volley == 16 || Volley == 32 || Volley == 48) {
            Direction = Volley == 32 ? 0 : 1;
            Pause = level0 ? 10 : 20;
        }
        if (player) {
            TFloatPoint v = RotateVector1024(SetVectorLength({0.0f, 1.0f}, 10.0f), Turn(Angle));
            // Squeezes the half circle below the boss into a flat fan: a shot straight down starts
            // at 2.5, one to the side at 10.
            v.Y = Single(v.Y * 0.25L);
            if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(), v, Sprite106)) {
                s->SetShape(2);
                s->SetBehaviour(3);
                s->Speed = 5.6f;
            }
            PlaySound("enemyshot");
            Angle += Direction == 0 ? 32 : -32;
            // Volley and Angle move only with a shot, so without a ship the sweep waits and then
            // goes on from the same place.
            ++Volley;
        }
    }
}

void tsugarp::ScriptedPhase5() {
    if (Age % 8 != 0) return;
    // The ring itself adds 1024, so a new ring lies 12 further round than the last. Angle is not
    // reset here and keeps growing, which Turn allows for.
    Angle += 12;
    if (GetPlayer()) {
        AimDirection = Aimed();
        const bool level0 = Level == 0;
        const std::int32_t count = level0 ? 32 : 16;
        const std::int32_t step = level0 ? 32 : 64;
        for (std::int32_t i = 0; i < count; ++i) {
            if (tenemyshot* s = FireEnemyShot(RoundX(), RoundY(),
                                              RotateVector1024(SetVectorLength(AimDirection, 4.8f), Turn(Angle)),
                                              Sprite106)) {
                s->BurstStart();
                s->SetBehaviour(4);
                s->SetShape(2);
                const std::int32_t turn = RandomInt(1024);
                s->TurnVelocity = SetVectorLength(RotateVector1024({0.0f, 1.0f}, Turn(turn)), 2.0f);
                s->Entering = 1;
            }
            Angle += step;
        }
    }
    ++Volley;
    DriftToCentre();
}

void tsugarp::ScriptedPhase6() {
    if (AttackState != 0) return;
    // Volley serves as a flag: the pair of bits is made once, then the boss drifts. It returns to
    // 0 with the next FullPhaseChange.
    if (Volley == 0) {
        for (const std::int32_t behaviour : {1, 2}) {
            auto bit = Make<tbit>(FieldCentreX, FieldCentreY, 0);
            bit->Scripted = 1;
            bit->Invulnerable = -1;
            bit->Drag96 = 1;
            bit->Behaviour = behaviour;
            bit->Velocity = {behaviour == 1 ? -8.0f : 8.0f, 0.0f};
            AddTo(Enemies.get(), std::move(bit));
        }
        Volley = 1;
    } else {
        DriftToCentre();
    }
}

void tsugarp::ScriptedPhase7() {
    if (Age % 8 == 0) {
        auto addBit = [this](float speed) {
            const std::int32_t kind = RandomInt(2);
            auto bit = Make<tbit>(RoundX(), RoundY(), 0);
            bit->Behaviour = kind == 0 ? 3 : 4;
            bit->Scripted = 1;
            bit->Invulnerable = -1;
            const std::int32_t turn = RandomInt(1024);
            bit->Velocity = SetVectorLength(RotateVector1024(UpVector, Turn(turn)), speed);
            AddTo(Enemies.get(), std::move(bit));
        };
        if (Volley == 0)
            for (int i = 0; i < 4; ++i) addBit(1.6f);
        const std::int32_t n = Level == 0 ? 20 : 30;
        // Volley 0 matches as well, so the phase opens with four bits at 1.6 and one at 0.4. A
        // slow one follows after 20 steps of 8 frames, that is 160 frames, on level 0 and after
        // 240 otherwise.
        if (Volley % n == 0) addBit(0.4f);
        ++Volley;
    }
    DriftToCentre();
}

void tsugarp::ScriptedPhase8() {
    if (Volley == 0) {
        const std::int32_t y = FieldCentreY / 2;
        for (const std::int32_t x : {FieldCentreX / 2, FieldCentreX + FieldCentreX / 2}) {
            // The three bits of a group leave one point straight up and at 384/1024 of a turn, 135
            // degrees, to either side; 640 is the same direction as -384. The three arrays go
            // together by index.
            const std::int32_t turns[3] = {0, 384, 640};
            const std::int32_t spins[3] = {0, 640, 896};
            const std::int32_t seconds[3] = {0, 1152, 384};
            for (int i = 0; i < 3; ++i) {
                auto bit = Make<tbit>(x, y, 0);
                bit->Behaviour = 5;
                bit->Scripted = 1;
                bit->Invulnerable = -1;
                bit->Drag96 = 1;
                bit->Velocity = RotateVector1024({0.0f, -1.6f}, Turn(turns[i]));
                bit->SpinAngle = spins[i];
                bit->SecondAngle = seconds[i];
                AddTo(Enemies.get(), std::move(bit));
            }
        }
        Volley = 1;
    } else {
        DriftToCentre();
    }
}
