// The real loop on the real display: the application's run drives the frame pump for 600 frames of
// a small scripted game, twice; a hash of every sprite's state after each frame must repeat exactly,
// and be the same in every build.
#include "display/lumex.h"
#include "display/setupdisplay.h"
#include "platform/win32/forms.h"
#include "sheets/bitmapcontroler.h"
#include "shell/entrypoints.h"
#include "shell/lumexframedevice.h"
#include "shell/mainformframe.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr int kFrames = 600;
// Final hash of the scripted run; the same in the normal and the sanitizer build.
constexpr std::uint64_t kExpectedHash = 0x3f399d089b829442ull;

// Tallies that show the script reached the cases it is meant to cover. StartGame clears them and
// the idle handler copies them at the end of each run; they are not part of the hash.
struct tcounts {
    int frozenFrames = 0, shakeFrames = 0, noiseFrames = 0, kills = 0, lockRemovals = 0, frontInserts = 0,
        sameFrameSpawns = 0;
};
tcounts counts;

// A coloured square that moves by the base rules.
class tdot : public tsprite {
public:
    tdot(float x, float y, TFloatPoint v, std::uint32_t colour) : Colour(colour) {
        X = x;
        Y = y;
        Velocity = v;
        Width = Height = 8;
    }
    void Draw() override {
        // The test clears BitmapControler when the last run ends, so a draw without it has to do
        // nothing.
        if (!BitmapControler) return;
        const std::int32_t x = RoundX(), y = RoundY();
        BitmapControler->FillRect(x - 3, y - 3, x + 3, y + 3, Colour);
    }
    std::uint32_t Colour;
};

// Fires a bullet every 40 frames of its life, into another list than the one being walked.
class tenemydot : public tdot {
public:
    using tdot::tdot;
    void Move() override {
        tdot::Move();
        if (State == Alive && Age % 40 == 0) {
            // The two draws stand in statements of their own, so vx always takes the first number
            // from the stream. Swapping them would change the final hash.
            const float vx = RandomSingle() * 2.0f - 1.0f;
            const float vy = RandomSingle() * 2.0f + 1.0f;
            EnemyBullets->Add(Make<tdot>(X, Y, TFloatPoint{vx, vy}, 0xFFFF4040u));
        }
    }
};

// Appends one spark to its own list on its first move: reached in the same pass.
class tsparkdot : public tdot {
public:
    using tdot::tdot;
    void Move() override {
        tdot::Move();
        // Child stops the chain. A new spark is reached in the same pass, so if children spawned
        // too, each would append another and the walk would never end.
        if (Age == 1 && !Child) {
            const float vx = RandomSingle() * 4.0f - 2.0f;
            auto* spark = Effects->Add(Make<tsparkdot>(X, Y, TFloatPoint{vx, -1.0f}, 0xFFFFFF00u));
            spark->Child = true;
            spark->LifeLimit = 20;
        }
        if (Child && Age == 1) ++counts.sameFrameSpawns;
    }
    bool Child = false;
};

// A scroll tile that puts its successor in front of it once it has come 64 pixels down: moved
// twice in that frame.
class ttiledot : public tdot {
public:
    using tdot::tdot;
    void Move() override {
        tdot::Move();
        // The flag is needed because Y stays at 64 or more from here on, so each further move
        // would insert another tile. Inserting at 0 shifts this tile to index 1, where the walk
        // meets it a second time.
        if (!HasSuccessor && Y >= 64.0f) {
            HasSuccessor = true;
            FarBackground->Insert(0, Make<ttiledot>(X, Y - 64.0f, Velocity, Colour));
            ++counts.frontInserts;
        }
    }
    bool HasSuccessor = false;
};

// A ship with the fields of a plain square, moved by the base rules only.
class tship : public tplayer {
public:
    tship() : tplayer(true, false, false) {
        ScreenBox = HitBox = TRect{0, 0, 0, 0};
        State = Alive;
        AppearCount = AppearTime = 0;
        ClampToScreen = 0;
        X = 180.0f;
        Y = 400.0f;
        Velocity = {0.0f, 0.0f};
        Width = Height = 8;
        Persistent = 1;
    }
    void Move() override {
        // Calls the tsprite version and skips tplayer's own Move. X is then overwritten with a
        // sweep from 80 to 279 that depends on Age alone: age 66 gives 278, age 67 starts over at
        // 81.
        tsprite::Move();
        X = static_cast<float>(80 + (Age * 3) % 200);
    }
    void Draw() override {
        if (!BitmapControler) return;
        const std::int32_t x = RoundX(), y = RoundY();
        BitmapControler->FillRect(x - 3, y - 3, x + 3, y + 3, 0xFF40FF40u);
    }
};

// The script: spawns, shakes, noise and freezes at fixed ages, the rest from the game stream.
class tdirector : public tsprite {
public:
    tdirector() { Persistent = 1; }
    void Move() override {
        tsprite::Move();
        if (!mainform) return;
        Tmainformstate& f = *mainform;
        // The director keeps moving during a freeze, but spawns nothing and draws no random
        // numbers then. Its age runs on, so the marks below are each met once.
        if (!f.IsFrozen()) {
            if (Age % 3 == 0) {
                const std::int32_t x = RandomInt(360);
                const float vx = RandomSingle() * 2.0f - 1.0f;
                const float vy = RandomSingle() * 2.0f + 1.0f;
                // Kind 0 leaves the three settings below off, and 1, 2 and 3 switch on one each,
                // so the hash covers four ways of moving. All four numbers are drawn before the
                // enemy is made, which fixes their order.
                const std::int32_t kind = RandomInt(4);
                auto* e = Enemies->Add(Make<tenemydot>(static_cast<float>(x), -8.0f, TFloatPoint{vx, vy}, 0xFF4080FFu));
                e->Entering = 1;
                e->Drag98 = kind == 1;
                e->Boost104 = kind == 2;
                e->TargetSpeed = kind == 3 ? TFloatPoint{0.0f, 4.0f} : TFloatPoint{0.0f, 0.0f};
                e->DieTime = 10;
                // WeaponTests takes one point per hit, so the second shot kills.
                e->HitPoints = 2;
            }
            if (Age % 5 == 0)
                if (tsprite* ship = GetPlayer())
                    PlayerWeapons->Add(Make<tdot>(ship->X, ship->Y - 16.0f, TFloatPoint{0.0f, -8.0f}, 0xFFFFFFFFu));
            if (Age % 7 == 0) {
                const float px = RandomSingle() * 16.0f - 8.0f;
                const float py = RandomSingle() * 16.0f - 8.0f;
                const std::int32_t life = RandomInt(64);
                auto* s = Effects->Add(Make<tsparkdot>(180.0f, 240.0f, TFloatPoint{0.0f, 0.5f}, 0xFFFF80FFu));
                s->Push(TFloatPoint{px, py}, 0.0f);
                s->LifeTime = s->LifeCount = life + 16;
                s->DieTime = 8;
            }
        }
        if (Age == 30) FarBackground->Add(Make<ttiledot>(40.0f, 0.0f, TFloatPoint{0.0f, 2.0f}, 0xFF303030u));
        // These lines stand outside the frozen check and come after the spawns, so the frame that
        // sets a freeze has already done its own spawning.
        if (Age == 100 || Age == 430) f.Shake = 8;
        if (Age == 260 || Age == 440) f.Freeze = 24;
        // Written in each frame, so it also switches itself off: ages 150 to 155 and 520 to 523
        // make 6 + 4 = 10 noisy frames.
        f.Noise = (Age >= 150 && Age < 156) || (Age >= 520 && Age < 524) ? 1 : 0;
    }
};

class trunform : public platform::TForm, public Tmainformframe {
public:
    trunform() {
        SetClientSize(640, 480);
        display_ = std::make_unique<TLumex>(this);
        display_->Use3D = true;
        display_->SetAutoDisplayModeInitialize(false);
        display_->VsyncAtWindowed = false;
        TLumex* l = display_.get();
        display_->OnInit = [l](platform::TObject*, bool) { SetupDisplay(l, false, 16, 360, 480, 640, 480, 480); };
        lumex = l;
    }
    ~trunform() override {
        // The handler holds a raw pointer to the display, so it is taken off before display_ is
        // destroyed.
        if (display_) display_->OnInit = nullptr;
    }

    // A clock that moves 5 ms at every read: a frame every few idle calls.
    std::uint32_t Now() override { return clock_ += 5; }
    // Waiting would gain nothing, since the clock advances by being read. From a stored time T the
    // idle calls read T+5, T+10, T+15 and T+20; the last is due and T+25 is stored. Pacing is thus
    // the same on a slow and a fast machine.
    void IdleWait(std::uint32_t) override {}

    void WeaponTests(tsprite& w) override {
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            tsprite* e = Enemies->Items(i);
            // Enemies that are no longer alive are passed over, so they neither absorb shots nor
            // get killed and scored twice.
            if (e->State != tsprite::Alive) continue;
            const std::int32_t dx = w.RoundX() - e->RoundX(), dy = w.RoundY() - e->RoundY();
            if (dx > -10 && dx < 10 && dy > -10 && dy < 10) {
                if (--e->HitPoints <= 0) {
                    Score += 100;
                    e->Kill();
                    ++counts.kills;
                }
                // A shot is used up by the first enemy in list order that it touches, which makes
                // that order part of the result.
                w.Kill();
                return;
            }
        }
    }
    void LockOnRemove(std::int32_t) override { ++counts.lockRemovals; }
    // Bullets near the ship are killed but the ship takes no harm, so the script has a ship to
    // fire from through the whole run.
    void PlayerTests() override {
        tsprite* ship = Player;
        if (!ship) return;
        for (std::int32_t i = 0; i < EnemyBullets->Count(); ++i) {
            tsprite* b = EnemyBullets->Items(i);
            const std::int32_t dx = b->RoundX() - ship->RoundX(), dy = b->RoundY() - ship->RoundY();
            if (b->State == tsprite::Alive && dx > -6 && dx < 6 && dy > -6 && dy < 6) b->Kill();
        }
    }

private:
    std::unique_ptr<TLumex> display_;
    std::uint32_t clock_ = 0;
};

// The 64-bit FNV-1a hash. Bytes are taken from the low end by shifting, so the value does not
// depend on the machine's byte order.
class thash {
public:
    void Add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xFFu;
            h_ *= 0x100000001B3ull;
        }
    }
    // Hashes the bits and not the value, so even a difference in the last digit shows, and 0.0 and
    // -0.0 count as different.
    void Add(float f) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    // Goes through the unsigned 32-bit type first, so -1 enters as 0xFFFFFFFF without sign
    // extension into the upper half.
    void Add(std::int32_t n) { Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(n))); }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xCBF29CE484222325ull;
};

void HashFrame(thash& h, const Tmainformstate& f) {
    for (std::int32_t n : {f.FrameCount, f.SceneFrame, f.Freeze, f.Shake, static_cast<std::int32_t>(f.Noise), f.Score})
        h.Add(n);
    for (const auto* list : {&EnemyBullets, &Enemies, &PlayerWeapons, &PlayerList, &Overlay, &FarBackground,
                             &NearBackground, &ControlSprites, &Effects, &LowEffects}) {
        // The count goes in ahead of the sprites, so the hash also marks where one list ends and
        // the next begins.
        h.Add((*list)->Count());
        for (std::int32_t i = 0; i < (*list)->Count(); ++i) {
            const tsprite& s = *(*list)->Items(i);
            for (std::int32_t n : {s.Serial, static_cast<std::int32_t>(s.State), s.Age, s.DieCount, s.LifeCount,
                                   s.HitPoints, static_cast<std::int32_t>(s.LeftScreen)})
                h.Add(n);
            for (float v : {s.X, s.Y, s.Z, s.Velocity.X, s.Velocity.Y, s.Impulse.X, s.Impulse.Y, s.TargetSpeed.Y})
                h.Add(v);
        }
    }
}

void StartGame(trunform& form) {
    FreeObjectLists();
    CreateObjectLists();
    // Serials are hashed and the random stream steers the script, so both must start from the same
    // point or the second run could not match the first. The form's clock and LastFrameTime simply
    // run on, as neither is hashed.
    SerialCounter = 1;
    Seed(24);
    form.FrameCount = form.SceneFrame = form.Freeze = form.Shake = form.Score = 0;
    form.Noise = 0;
    form.Scene = 1;
    counts = {};
    PlayerList->Add(Make<tship>());
    ControlSprites->Add(Make<tdirector>());
}

TEST(FrameRun, SixHundredFramesOfTheRealLoopRepeatExactly) {
    platform::TApplication& app = platform::Application();
    app.Initialize();
    trunform* form = app.CreateForm<trunform>();
    ASSERT_NE(form->lumex->Device, nullptr);
    ScreenWidth = 640;
    ScreenHeight = 480;
    WorldMapWidth = 480;
    FieldWidth = 360;
    FieldHeight = 480;
    FieldCentreX = 180;
    FieldCentreY = 240;
    DrawOffset = {140, 0};
    BottomLineY = 456;
    auto sheets = std::make_unique<tbitmapcontroler>(form->lumex, 2, 360, 480, 0);
    BitmapControler = sheets.get();
    form->SetFrameDevice(std::make_unique<tlumexframedevice>(form->lumex));
    mainform = form;

    std::uint64_t runs[2] = {};
    tcounts seen[2];
    int run = 0, frames = 0;
    thash hash;
    StartGame(*form);
    app.OnIdle = [&](platform::TObject* sender, bool& done) {
        const std::uint32_t before = form->LastFrameTime;
        form->AppIdle(sender, done);
        // AppIdle does not say whether a frame ran. The clock moves at each read, so a changed
        // LastFrameTime tells it, and idle calls without a frame are neither hashed nor counted.
        if (form->LastFrameTime == before) return;
        counts.frozenFrames += form->IsFrozen();
        counts.noiseFrames += form->Noise;
        HashFrame(hash, *form);
        if (++frames < kFrames) return;
        runs[run] = hash.Value();
        seen[run] = counts;
        frames = 0;
        hash = thash();
        // Restarting here is possible because AppIdle has returned and no list is being walked any
        // more.
        if (++run < 2) {
            StartGame(*form);
            return;
        }
        // Sprites, sheets and frame device go while the form and its display still exist, because
        // the sheets and the device were built on form->lumex. Close comes last and ends app.Run.
        FreeObjectLists();
        BitmapControler = nullptr;
        sheets.reset();
        mainform = nullptr;
        form->SetFrameDevice(nullptr);
        form->Close();
    };
    form->Show();
    app.Run();
    // The handler captures locals of this test by reference, so it must not stay on the
    // application after the test returns.
    app.OnIdle = nullptr;
    DrawOffset = {0, 0};

    // Without this a loop that ended early would leave both hashes at 0, and they would compare as
    // equal.
    ASSERT_EQ(run, 2);
    EXPECT_EQ(runs[0], runs[1]);
    // Prints the value in the form of a C++ literal, ready to compare with kExpectedHash.
    std::printf("final hash 0x%016llxull\n", static_cast<unsigned long long>(runs[0]));
    EXPECT_EQ(runs[0], kExpectedHash);
    // The script reached what it is there for.
    // Each freeze of 24: the frame that sets it and the 23 frozen frames after it.
    EXPECT_EQ(seen[0].frozenFrames, 2 * 24);
    EXPECT_EQ(seen[0].noiseFrames, 10);
    EXPECT_GT(seen[0].kills, 0);
    EXPECT_GT(seen[0].lockRemovals, 0);
    EXPECT_GT(seen[0].frontInserts, 0);
    EXPECT_GT(seen[0].sameFrameSpawns, 0);
}

} // namespace
