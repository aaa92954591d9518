// The state of a running game, held by the main form, and the per-frame timer step.
// Other subsystems reach it through the global mainform.
#pragma once
#include "display/geometry.h"

#include <cstdint>
#include <string>

class TLumex;
class TKinvoEx;
class TSonvel;
class ttimerex;
class trandomholder;
class tselector;
class tstringlistex;
class tkeystrokes;
class tlockonsystem;
class tscrollvectorcontroler;

// Declared as offsets, then angles (radians).
struct TCamera {
    float OffsetX, OffsetY, OffsetZ;
    float AngleX, AngleY, AngleZ;
};

// Declared as angles (radians), then offsets: the reverse of TCamera.
struct TCameraTarget {
    float AngleX, AngleY, AngleZ;
    float OffsetX, OffsetY, OffsetZ;
};

// The virtual-button number of each action.
struct ButtonConfig {
    std::int32_t shot, blade, ray, credit, start, leftroll, rightroll, reload, dash, shotray, bladeshot, bladeray;
};

class Tmainformstate {
public:
    Tmainformstate() = default;
    virtual ~Tmainformstate() = default;

    Tmainformstate(const Tmainformstate&) = delete;
    Tmainformstate& operator=(const Tmainformstate&) = delete;

    // True while the hit-stop runs.
    bool IsFrozen() const { return Freeze > 0; }
    // The frame's timer step.
    void UpdateTimers();
    // The end of a game and the battle report of a chapter clear; nothing until those parts exist.
    virtual void EndGame();
    virtual void ShowBattleReport(std::int32_t startFrame);

    // Entry points of the scene set-up, the lock-on system and the display device that the timer
    // step calls; LockOnTick ticks LockOn when there is one, the others do nothing until those
    // parts are in place.
    virtual void SetupScene(std::int32_t scene, std::int32_t phase);
    virtual void LockOnTick();
    virtual void SetFogColorRenderState(std::uint32_t rgb);
    // Frees every member of PlayerList, PlayerWeapons, Effects, LowEffects, FarBackground,
    // NearBackground, Overlay, Enemies and EnemyBullets, in this order; ControlSprites stays.
    virtual void ClearAllSprites();
    // The button configuration from the settings; nothing until the form has its input.
    virtual void LoadKeyConfig();
    // Shell operations that the menu and the replay files ask for; they do nothing until the form's
    // start-up and the stage-flow objects are in place.
    virtual void LoadCreditKeys() {}
    virtual void AddResetStarter(std::int32_t /*delay*/, std::int32_t /*scene*/, bool /*playback*/) {} // ControlSprites
    virtual bool HasResetStarter() { return false; }                // one is in ControlSprites
    virtual void AddSceneIncrementer(std::int32_t /*startDelay*/) {} // into Effects
    virtual bool HasSceneIncrementer() { return false; }            // one is in Effects
    // The game's start; it does nothing until the form's game flow is in place.
    virtual void StartGame(bool /*playback*/, std::int32_t /*scene*/) {}

    // Fields in declared order. The components and the owned objects belong to the form; these
    // pointers only refer to them.
    TLumex* lumex = nullptr;
    TKinvoEx* kinvo = nullptr;
    TSonvel* sonvel = nullptr;
    ttimerex* timer = nullptr;
    std::int32_t ReturnCountdown = 0;
    trandomholder* RandomHolder = nullptr;
    std::uint32_t LastFrameTime = 0;
    std::int32_t SnapshotCounter = 0;
    tselector* ChapterMenu = nullptr;
    std::int32_t PrevScene = 0;
    std::uint32_t FogColorTarget = 0;
    std::uint32_t FogColor = 0;
    std::uint8_t SwordBroken = 0;
    std::int32_t FreeGauge = 0;
    std::uint8_t MenuConfirm = 0;
    std::uint8_t AssistMode = 0;
    std::int32_t BlinkDirection = 0;
    float BlinkAlpha = 0.0f;
    std::int32_t ShotReloadCooldown = 0;
    std::int32_t RayReloadCooldown = 0;
    std::int32_t PurgeCooldown = 0;
    std::uint8_t BladeCharged = 0;
    std::int32_t ShotReloads = 0;
    std::int32_t RayReloads = 0;
    std::int32_t Purges = 0;
    std::uint8_t NeutralCheck = 0;
    std::uint8_t SpecialReady = 0;
    std::int32_t NextDemoIndex = 0;
    tstringlistex* DemoFiles = nullptr;
    float PowerBladeFactor = 0.0f;
    std::int32_t AttractStep = 0;
    std::uint8_t Cleared = 0;
    std::int32_t GameStartTick = 0;
    std::uint8_t BladeOnly = 0;
    std::string CaptionText = "VALMORINE #" + std::to_string(200);
    std::int32_t TargetHP = 0;
    std::int32_t TargetMaxHP = 0;
    std::int32_t ShotCount = 0;
    std::int32_t CreditsAtChange = 0;
    std::int32_t Credits = 0;
    std::int32_t GameSeed = 0;
    std::int32_t AttractCounter = 0;
    std::uint8_t Replaying = 0;
    tkeystrokes* Recorder = nullptr;
    TCamera Camera{0, 0, 0, 0, 0, 0};
    TCameraTarget CameraTarget{0, 0, 0, 0, 0, 0};
    std::string ScoreName;
    std::int32_t SceneFrame = 0;
    std::int32_t LastLockFrame = 0;
    std::int32_t LastShotFrame = 0;
    std::int32_t FrameCount = 0;
    ButtonConfig Buttons{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t PrevButtons[20] = {};
    float PrevStickX = 0.0f;
    float PrevStickY = 0.0f;
    std::int32_t Lives = 0;
    std::int32_t Score = 0;
    std::int32_t Kills = 0;
    std::int32_t LaserKills = 0;
    std::int32_t FpsSecond = 0;
    std::int32_t FpsFrames = 0;
    std::int32_t Fps = 0;
    TRect PlayfieldRect{140, 0, 500, 480};
    std::int32_t ClosingCountdown = 0;
    std::uint8_t ResetPending = 0;
    std::uint8_t WaitForNextDemo = 0;
    std::int32_t Gauge = 0;
    std::int32_t LastSwordFrame = 0;
    std::int32_t RayAmmo = 0;
    std::int32_t ShotAmmo = 0;
    std::int32_t Freeze = 0;
    std::int32_t Shake = 0;
    std::uint8_t Noise = 0;
    std::int32_t Scene = 0;
    std::int32_t Phase = 0;
    tlockonsystem* LockOn = nullptr;
};

// The live main form's state; null while there is none.
inline Tmainformstate* mainform = nullptr;

// Globals that go with the main form.
inline std::int32_t FrameInterval = 16; // milliseconds between frames
inline std::int32_t Level = 0;          // difficulty of the current game, 0 or 1
inline std::int32_t LastHitSerial = 0;  // Serial of the enemy last overlapped by a weapon
inline tscrollvectorcontroler* ScrollVectorControler = nullptr;
// MD5 digest of the executable file, 32 lowercase hexadecimal characters (set at start-up).
inline std::string ExeDigest;
