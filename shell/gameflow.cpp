#include "shell/gameflow.h"

#include "platform/win32/clock.h"
#include "player/lockonsystem.h"
#include "player/player.h"
#include "shell/keystroke.h"
#include "shell/randomholder.h"
#include "shell/replay.h"
#include "shell/resetstarter.h"
#include "sound_input/kinvoex.h"
#include "sound_input/sonveldriver.h"
#include "sprites/effectsupport.h"
#include "sprites/noise.h"
#include "sprites/spritelist.h"
#include "support/profiler.h"
#include "support/rand_mt_d5.h"
#include "support/stringlistex.h"
#include "support/sysutilsex.h"

#include <string>

namespace {

constexpr std::int32_t kMaxCredits = 9;

std::string SettingsFile() { return ExeFolder() + "valmorine.ini"; }

bool ButtonDown(const Tmainformstate& form, std::int32_t button) {
    return form.kinvo && form.kinvo->IsButtonDown(button);
}

// The remembered state of a button; numbers outside the table have none.
std::uint8_t* PrevButton(Tmainformstate& form, std::int32_t button) {
    if (button < 0 || button >= static_cast<std::int32_t>(std::size(form.PrevButtons))) return nullptr;
    return &form.PrevButtons[button];
}

// Loads the replay and queues its start two frames later; false when the file does not load.
bool QueueReplay(Tmainformstate& form, const std::string& fileName) {
    std::int32_t scene = 0;
    if (!LoadReplay(form, fileName, scene)) return false;
    form.LoadCreditKeys();
    AddResetStarter(2, scene, true);
    ++form.AttractStep;
    return true;
}

// The rest of the per-game state back to its start value, so that a game starts alike however the
// one before it ended (a restart in a hit-stop, after a reload, a playback dropped mid-game): a
// replay starts from these values too. The credit and start buttons keep their previous state;
// they are read live, and a credit held across the start must not count twice.
void ResetCarriedState(Tmainformstate& form) {
    form.Freeze = 0;
    form.Shake = 0;
    form.Noise = 0;
    form.ShotReloadCooldown = 0;
    form.RayReloadCooldown = 0;
    form.PurgeCooldown = 0;
    form.SpecialReady = 0;
    form.PowerBladeFactor = 0.0f;
    form.LastLockFrame = 0;
    form.LastShotFrame = 0;
    form.TargetHP = 0;
    form.TargetMaxHP = 0;
    form.ClosingCountdown = 0;
    for (std::int32_t b = 0; b < static_cast<std::int32_t>(std::size(form.PrevButtons)); ++b)
        if (b != form.Buttons.credit && b != form.Buttons.start) form.PrevButtons[b] = 0;
    form.PrevStickX = 0.0f;
    form.PrevStickY = 0.0f;
    // The frame that starts the game stores its stick pair as the previous one at its end.
    if (auto* frame = dynamic_cast<Tmainformframe*>(&form)) frame->Stick = {};
}

bool IsLiveCourse(const Tmainformstate& form) { return !form.Replaying && (form.Scene == -1 || form.Scene == -2); }

// Where a credit press opens the press-start screen: on the title (and before it), during a replay,
// while the attract flag is up and in a live course (reached by the restart combination during the
// attract sequence), whether credits are in or not; a replay dropped while credits were in, or with
// nine of them, must not keep the player from the menu. The menu and the press-start screen only count.
bool CreditLeavesForPressStart(const Tmainformstate& form) {
    if (form.Scene == -3 || form.Scene == -4) return false;
    // Scene 0: the first frames of the program, before the first attract step has shown the title.
    return form.Replaying || form.Scene == -5 || form.Scene == 0 || form.WaitForNextDemo || IsLiveCourse(form);
}

} // namespace

void StartGame(Tmainformstate& form, bool playback, std::int32_t scene) {
    if (SoundDriver) SoundDriver->StopMusic();
    if (scene == -5) {
        form.ClearAllSprites();
        form.SetupScene(-5, 0);
        return;
    }
    {
        tprofiler settings(SettingsFile());
        form.Replaying = playback ? 1 : 0;
        if (playback) {
            if (form.Recorder) form.Recorder->Rewind();
        } else {
            if (form.Recorder) form.Recorder->Clear();
            form.GameSeed = settings.ReadInteger("seed", 24);
            form.LoadKeyConfig();
            form.NeutralCheck = settings.ReadBool("neutralcheck", false) ? 1 : 0;
        }
        Seed(form.GameSeed);
        if (form.RandomHolder) form.RandomHolder->Reset();
    }
    if (form.LockOn) form.LockOn->ReleaseAll();
    form.WaitForNextDemo = 0;
    // The count-down of a game that ended just before would cut the new one off.
    form.ReturnCountdown = 0;
    form.ClearAllSprites();
    if (PlayerList) PlayerList->Add(Make<tplayer>(form.BladeOnly != 0, false, scene == 10));

    form.Camera.AngleX = 0.0f;
    form.Camera.AngleY = 0.0f;
    form.Camera.AngleZ = 0.0f;
    form.SceneFrame = 0;
    form.FrameCount = 0;
    form.Score = 0;
    form.Kills = 0;
    form.LaserKills = 0;
    LastHitSerial = 0;
    form.Cleared = 0;
    form.Gauge = 2000;
    form.ShotAmmo = 512;
    form.RayAmmo = 64;
    form.LastSwordFrame = form.FrameCount;
    form.ShotReloads = 0;
    form.RayReloads = 0;
    form.Purges = 0;
    form.BladeCharged = 0;
    form.SwordBroken = 0;
    form.ShotCount = 0;
    form.GameStartTick = static_cast<std::int32_t>(platform::GetTickCount());
    ResetCarriedState(form);

    if (scene == -2) {
        form.FreeGauge = 1;
        form.Lives = 0;
        form.Gauge = 3000;
    } else if (scene == -1) {
        form.FreeGauge = 0;
        form.Lives = 0;
    } else {
        form.FreeGauge = 0;
        form.Lives = 2;
        form.Gauge = 1000;
    }
    form.SetupScene(scene, 0);
}

void EndGame(Tmainformstate& form) {
    if (!form.Replaying && form.Scene > 0) form.ReturnCountdown = 240;
    form.AttractCounter = 0;
    // Between a drop and its start the recorder and the header fields hold the dropped replay: the
    // game left for it is not saved in its place.
    if (!HasPlaybackStarter()) SaveReplay(form, ExeDigest);
}

void NextDemo(Tmainformstate& form) {
    if (form.DemoFiles && form.DemoFiles->Count() > 0) {
        const std::int32_t count = form.DemoFiles->Count();
        if (form.NextDemoIndex < 0 || form.NextDemoIndex >= count) form.NextDemoIndex = 0;
        // The index moves on only after a successful load; with three files it runs 0, 1, 2, 0.
        if (QueueReplay(form, form.DemoFiles->Get(form.NextDemoIndex))) {
            ++form.NextDemoIndex;
            if (form.NextDemoIndex >= count) form.NextDemoIndex = 0;
        }
        return;
    }
    // Adding 3 keeps a negative step in range: -1 % 3 is -1, which becomes 2. The replay cases do
    // not advance AttractStep here because QueueReplay does so itself.
    switch ((form.AttractStep % 3 + 3) % 3) {
    case 0:
        AddResetStarter(1, -5, false, true);
        form.AttractCounter = 0;
        ++form.AttractStep;
        form.WaitForNextDemo = 0;
        break;
    case 1: QueueReplay(form, ExeFolder() + "demomaster/replay0-1.dat"); break;
    default: QueueReplay(form, ExeFolder() + "demomaster/replay0-2.dat"); break;
    }
}

void CreditStep(Tmainformstate& form) {
    std::uint8_t* prev = PrevButton(form, form.Buttons.credit);
    if (!ButtonDown(form, form.Buttons.credit)) {
        if (prev) *prev = 0;
        return;
    }
    if (prev && *prev) return;
    const bool counts = form.Credits < kMaxCredits;
    if (counts) PlaySound("credit");
    // A replay (a dropped file, an attract step) or the title still waiting to start would cover the
    // press-start screen that the credit opens or is for. During a game the credit only counts, and a
    // dropped file goes on to start: its header has replaced the game's fields already.
    const bool leaves = CreditLeavesForPressStart(form);
    if (leaves || form.Scene == -3) RemoveAttractStarters();
    if (leaves) {
        // A live course has no end of its own but the loss of the ship: one still in play ends
        // here, while it is still the scene, and is saved like every live course.
        if (IsLiveCourse(form) && form.Lives >= 0) form.EndGame();
        form.SetupScene(-3, 0);
        form.EndGame();
        form.ClearAllSprites();
        // The attract step would replace the press-start screen 480 frames later.
        form.WaitForNextDemo = 0;
    }
    if (!counts) return;
    ++form.Credits;
    form.CreditsAtChange = form.Credits;
    if (prev) *prev = 1;
}

tpressstartresult PressStartStep(Tmainformstate& form) {
    if (!ButtonDown(form, form.Buttons.start)) return tpressstartresult::Continue;
    if (form.Credits <= 0) return tpressstartresult::StartWithoutCredit;
    form.ClearAllSprites();
    // A replay dropped a frame before would replace the menu that the credit was taken for.
    RemoveAttractStarters();
    --form.Credits;
    form.CreditsAtChange = form.Credits;
    form.SetupScene(-4, 0);
    if (Effects) Effects->Add(Make<tnoise>(20));
    form.MenuConfirm = 0;
    form.WaitForNextDemo = 0;
    return tpressstartresult::ToMenu;
}

bool RestartCombination(Tmainformstate& form) {
    std::uint8_t* prev = PrevButton(form, form.Buttons.start);
    const bool start = ButtonDown(form, form.Buttons.start);
    const bool pressed = start && !(prev && *prev);
    // Stored before any return: a start button already held when reload goes down is then not
    // mistaken for a new press.
    if (prev) *prev = start ? 1 : 0;
    // Scene frame 60 is still refused and 61 is the first accepted.
    if (!pressed || !ButtonDown(form, form.Buttons.reload) || form.SceneFrame <= 60) return false;
    AddResetStarter(1, form.Scene, false);
    form.ReturnCountdown = 0;
    return true;
}
