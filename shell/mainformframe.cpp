/*
 * Runs one frame of the game when the application is idle and the frame interval has passed.
 * AppIdle calls GameTick, which steps timers and script, then SceneSteps moves and draws the
 * layers from back to front, reading input partway through. The steps share the sprite lists,
 * Player, Stick and Scene, while IsFrozen holds back movement but not drawing. The tframeexit
 * value from SceneSteps decides whether the control sprites still run; EndOfFrame follows either
 * way.
 */
#include "shell/mainformframe.h"

#include "platform/win32/clock.h"
#include "sheets/bitmapcontroler.h"
#include "shell/entrypoints.h"
#include "sprites/spriteindices.h"
#include "sound_input/kinvoex.h"
#include "sound_input/sonveldriver.h"
#include "support/rand_mt_d5.h"
#include "support/sysutilsex.h"

#include <exception>

namespace {

constexpr std::uint32_t kDarkening = 0x77000000u;

// Members taken out of the lists during the last frame are no longer referred to by anything.
void ReleaseTakenOutMembers() {
    // A list that is still null is skipped here, but SceneSteps uses its lists unchecked, so they
    // must exist before the first tick that gets there.
    for (auto* list : {&EnemyBullets, &Enemies, &PlayerWeapons, &PlayerList, &Overlay, &FarBackground,
                       &NearBackground, &ControlSprites, &Effects, &LowEffects})
        if (*list) (*list)->ReleaseTakenOut();
}

} // namespace

Tmainformframe::Tmainformframe() : frameDevice_(std::make_unique<tframedevice>()) {}
Tmainformframe::~Tmainformframe() = default;

// Takes ownership and destroys the former device, so references to that one must not be kept. Null
// installs a plain tframedevice, which keeps frameDevice_ filled.
void Tmainformframe::SetFrameDevice(std::unique_ptr<tframedevice> device) {
    frameDevice_ = device ? std::move(device) : std::make_unique<tframedevice>();
}

std::uint32_t Tmainformframe::Now() { return platform::timeGetTime(); }
void Tmainformframe::IdleWait(std::uint32_t milliseconds) { platform::Sleep(milliseconds); }

void Tmainformframe::PollInput() {
    if (kinvo) kinvo->PollDevices({2, 0});
}

// Leaving done false asks for further idle calls, so frames continue without messages. The
// unsigned difference survives the clock's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
void Tmainformframe::AppIdle(platform::TObject*, bool& done) {
    done = false;
    const std::uint32_t elapsed = Now() - LastFrameTime;
    if (elapsed >= static_cast<std::uint32_t>(FrameInterval)) {
        // Stamped before the tick, so the time the tick takes counts towards the next interval.
        LastFrameTime = Now();
        GameTick();
    } else {
        IdleWait(1);
    }
}

void Tmainformframe::GameTick() {
    ReleaseTakenOutMembers();
    Stick = {};

    Player = GetPlayer();
    UpdateTimers();
    MoveScrollVectorControler();
    if (!IsFrozen()) StageScript();
    // Fetched again because the timers, scrolling or script may have changed the player since the
    // first call.
    Player = GetPlayer();

    bool attract = false;
    if (WaitForNextDemo) {
        AttractCounter = static_cast<std::int32_t>(static_cast<std::uint32_t>(AttractCounter) + 1u);
        // The equality fires on one count only. That frame skips SceneSteps, so nothing is drawn
        // by it, but the control sprites and EndOfFrame still run.
        if (AttractCounter == 480) {
            NextDemo();
            attract = true;
        }
    }
    if (!attract && SceneSteps() == tframeexit::End) {
        EndOfFrame();
        return;
    }
    ControlSpritesPass();
    EndOfFrame();
}

Tmainformframe::tframeexit Tmainformframe::SceneSteps() {
    tframedevice& device = FrameDevice();
    device.BeginScene(); // fails while the scene of an earlier frame is still open; drawing goes on
    CameraMatrix = EulerMatrix(Camera.AngleX, Camera.AngleY, Camera.AngleZ, Camera.OffsetX, Camera.OffsetY,
                               Camera.OffsetZ);
    device.Clear(PlayfieldRect, tframedevice::ClearTarget | tframedevice::ClearZBuffer, FogColor, 1.0f, 0);

    const auto unfrozen = [this](tsprite&) { return !IsFrozen(); };
    const auto never = [](tsprite&) { return false; };

    FarBackground->Pass(unfrozen, never);
    // Depth is cleared between layers, so a nearer layer covers a farther one whatever their z
    // values; the colours stay.
    device.Clear(PlayfieldRect, tframedevice::ClearZBuffer, 0, 1.0f, 0);
    NearBackground->Pass(unfrozen, never);
    device.Clear(PlayfieldRect, tframedevice::ClearZBuffer, 0, 1.0f, 0);
    LowEffects->Pass(unfrozen, never);
    if (Scene == -4) DrawMenu();
    EnemiesPasses();
    PlayerWeaponsPass();

    PollInput();
    CreditStep();
    Player = GetPlayer();

    // toBullets skips the whole player part, whereas a false tests skips only PlayerTests and
    // still lets the player be drawn.
    bool toBullets = false;
    bool tests = true;
    if (Scene == -3) {
        switch (PressStartStep()) {
        case tpressstartresult::ToMenu: return tframeexit::End;
        case tpressstartresult::StartWithoutCredit: toBullets = true; break;
        case tpressstartresult::Continue: break;
        }
    }
    if (!toBullets) {
        if (Scene == -4) {
            HandleMenu(Stick);
            toBullets = true;
        } else {
            switch (PlayerControl(Stick)) {
            case tplayercontrolresult::NoPlayer: toBullets = true; break;
            // Leaves before EndScene and Present, so this picture is not shown, yet the control
            // sprites still get their pass.
            case tplayercontrolresult::Restart: return tframeexit::ControlSprites;
            case tplayercontrolresult::SpecialStarted: return tframeexit::End;
            case tplayercontrolresult::Frozen: tests = false; break;
            case tplayercontrolresult::Untouchable: tests = false; break;
            case tplayercontrolresult::Done: break;
            }
        }
    }
    if (!toBullets) {
        if (tests) PlayerTests();
        if (Player) {
            try {
                if (!IsFrozen()) Player->Move();
                Player->Draw();
            } catch (const std::exception&) {
                device.Beep();
            }
        }
    }

    EnemyBullets->Pass(unfrozen, never);
    // Darkens what has been drawn so far. Effects, the player's second drawing and the overlay
    // come later and so stay bright.
    if (IsFrozen()) device.FillRect(0, 0, FieldWidth, FieldHeight, kDarkening);
    Effects->Pass([this](tsprite& s) { return !IsFrozen() || MovesFrozenInEffects(s); }, never);
    if (IsFrozen() && Player) Player->Draw();
    Overlay->Pass([this](tsprite& s) { return !IsFrozen() || MovesFrozenInOverlay(s); }, never);
    ScreenShake();
    ScanLineNoise();
    CountFrameRate();
    device.EndScene();
    DrawPanels();
    DrawHUD();
    device.Present();
    return tframeexit::ControlSprites;
}

// Moves all enemies before drawing any. One that dies in its own Move is still drawn and is
// removed on the next pass, even during a freeze. LockOnRemove needs the serial, so it comes
// before the freeing.
void Tmainformframe::EnemiesPasses() {
    std::int32_t i = 0;
    while (i < Enemies->Count()) {
        tsprite* s = Enemies->Items(i);
        if (s->State == tsprite::Dead) {
            LockOnRemove(s->Serial);
            Enemies->FreeAndDelete(Enemies->IndexOf(s));
            // The index stays, since the next member has slid into this place.
            continue;
        }
        if (!IsFrozen()) s->Move();
        ++i;
    }
    for (i = 0; i < Enemies->Count(); ++i) Enemies->Items(i)->Draw();
}

// Unlike enemies, a weapon that dies in Move is removed at once and not drawn. One killed in
// WeaponTests is still drawn, and goes after its next Move.
void Tmainformframe::PlayerWeaponsPass() {
    std::int32_t i = 0;
    while (i < PlayerWeapons->Count()) {
        tsprite* s = PlayerWeapons->Items(i);
        if (!IsFrozen()) {
            s->Move();
            if (s->State == tsprite::Dead) {
                PlayerWeapons->FreeAndDelete(PlayerWeapons->IndexOf(s));
                continue;
            }
            if (s->State == tsprite::Alive) WeaponTests(*s);
        }
        s->Draw();
        ++i;
    }
}

// Acts on even FrameCount values and weakens by one each time. With Shake 4, s is 12 and 6 is
// taken from each draw. Separate statements fix the order of the two draws.
void Tmainformframe::ScreenShake() {
    if (Shake <= 0 || FrameCount % 2 != 0) return;
    const std::int32_t s = 3 * Shake;
    const std::int32_t rx = RandomInt(s);
    const std::int32_t dx = rx - s / 2;
    const std::int32_t ry = RandomInt(s);
    const std::int32_t dy = ry - s / 2;
    --Shake;
    FrameDevice().CopyField(0, 0, FieldWidth, FieldHeight, dx, dy);
}

void Tmainformframe::ScanLineNoise() {
    if (!Noise) return;
    for (std::int32_t r = 0; r < FieldHeight; ++r) {
        const std::int32_t dx = RandomInt(160) - 80;
        FrameDevice().CopyField(0, r, FieldWidth, r + 1, dx, 0);
    }
}

// Testing for a different second, not a larger one, also handles 59 to 0. The frame that notices
// the change counts towards the old second, and frames that left SceneSteps early are not counted.
void Tmainformframe::CountFrameRate() {
    ++FpsFrames;
    const std::int32_t second = CurrentSecond();
    if (second != FpsSecond) {
        Fps = FpsFrames;
        FpsFrames = 0;
        FpsSecond = second;
    }
}

void Tmainformframe::DrawPanels() {
    tframedevice& device = FrameDevice();
    if (Scene == -3) {
        device.DrawSpriteNoKey(Sprite312, 0, 0, -1, -1, 255);
    } else {
        const std::int32_t w = device.GetWidth(Sprite170);
        device.DrawSprite(Sprite170, (FieldWidth - w) / 2, BottomLineY, -1, -1, 255);
    }
    // Scene -5 takes precedence over AssistMode.
    const std::int32_t left = Scene == -5 ? Sprite310 : AssistMode ? Sprite309 : Sprite306;
    device.DrawSpriteNoKey(left, -140, 0, -1, -1, 255);
    device.DrawSpriteNoKey(Sprite307, ScreenWidth - 280, 0, -1, -1, 255);
}

void Tmainformframe::ControlSpritesPass() {
    ControlSprites->Pass([](tsprite&) { return true; }, [this](tsprite& s) { return IsResetStarter(s); });
}

// Keeps this frame's stick for comparison, because GameTick clears Stick at the start of the next
// one.
void Tmainformframe::EndOfFrame() {
    PrevStickX = static_cast<float>(Stick.X);
    PrevStickY = static_cast<float>(Stick.Y);
    if (SoundDriver) SoundDriver->UpdateSound();
}
