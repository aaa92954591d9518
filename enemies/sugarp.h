// The boss of the later chapters: a large spinning model with phases, captions, attack patterns,
// bits and a long death sequence.
#pragma once
#include "enemies/enemy.h"
#include "sheets/bitmapcontroler.h"

#include <cstdint>
#include <string>

class tsugarp : public tenemy {
public:
    // Variant 0 (chapters 4 and 9), 1 (chapter 2), 3 (chapter 8) or 4 (chapter 00).
    tsugarp(std::int32_t x, std::int32_t y, std::int32_t variant, std::int32_t hitPoints);

    // Also tips the model over: forward when pushed upward, back otherwise.
    void Push(TFloatPoint v, float spin) override;
    void Vanish() override;
    void Kill() override;
    void Draw() override;
    void Move() override;

    // The scene set-up's next phase.
    static void NextScene();
    // Every bit in Enemies taken out at once, without its death effects.
    static void RemoveBits();
    static bool HasBits();
    // Vanish of every member of EnemyBullets present when it starts, in list order.
    static void VanishEnemyShots();
    // Lock markers out of Effects and lock-on lasers out of PlayerWeapons, without effects.
    static void RemoveLockedMarkers();
    static void RemoveLockOnLasers();
    // Digits and "%" 5 pixels apart, the last one starting 5 pixels left of x.
    static void DrawDigits(const std::string& text, std::int32_t x, std::int32_t y);

    void StartDeathBlast();

    // Fields in declared order.
    std::int32_t CaptionStep = 0;
    std::int32_t PhaseTimer = 0;
    std::int32_t Angle = 0;
    std::int32_t AnnouncedPhase = 0;
    std::int32_t PhaseStep = 0; // 0, 2 random patterns; 1, 3 scripted; 5..8 timed; -1 finished
    float Pause = 0.0f;
    std::uint8_t AdvanceOnDeath = 0;
    std::int32_t Variant = 0;
    TPoint BombTarget{0, 0};
    std::int32_t PatternCount = 0;
    std::int32_t Volley = 0;
    std::int32_t MachineGunTimer = 0;
    float Spin = 0.0f;
    std::int32_t SpiralAngle = 0;
    std::int32_t AttackState = 0; // -3 choose, -2 beam, -1 move, 0 and 1 attacking
    std::int32_t BombSide = 0;
    std::int32_t Pattern = 0;
    float PatternInterval = 0.0f;
    TFloatPoint AimDirection{0.0f, 0.0f};
    std::int32_t Direction = 0;

private:
    void ShowCaptions();
    void ChangePhase();
    void FullPhaseChange(std::int32_t phase);
    void RefillBits();
    void Announce();
    void AddBits(std::int32_t count);

    void AttackStep();
    void MoveAndChoose();
    void RunPattern();
    void ScriptedPhase1();
    void ScriptedPhase3();
    void ScriptedPhase5();
    void ScriptedPhase6();
    void ScriptedPhase7();
    void ScriptedPhase8();
    void DriftToCentre();
    void AddBeamGenerator(TFloatPoint target);
    TFloatPoint Aimed() const;
};
