// A pilot that plays the game from its state: it dodges enemy bullets and bodies by looking a few
// frames ahead, shoots, locks on and releases the lasers, swings the blade (which cuts bullets in a
// power mode), reloads, purges and starts special attacks. Also a tally of the enemies the player's
// weapons destroy, watched from outside the game.
#pragma once
#include "shell/mainformstate.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// One frame of the pilot's input.
struct tpilotinput {
    std::int32_t X = 0; // -1, 0, 1
    std::int32_t Y = 0;
    bool Shot = false;
    bool Ray = false;
    bool Blade = false;
    bool Reload = false;
};

// The keyboard that presses this input on the form's key table.
std::array<std::uint8_t, 256> PilotKeys(const Tmainformstate& form, const tpilotinput& input);

class tdemopilot {
public:
    // variation changes the pilot's margins and preferred places, so that a re-run from a death
    // plays differently from there on.
    explicit tdemopilot(std::uint32_t variation = 0);

    // Reads the game after the last frame and decides the input of the next one.
    tpilotinput Decide(const Tmainformstate& form);

private:
    enum class tmove { None, ShotReload, RayReload, Purge, Special, Lasers, Swing };
    struct tobstacle {
        float X, Y, VX, VY, HalfW, HalfH;
    };

    // The obstacles of this frame: enemy bullets and bodies with their observed motion.
    void Observe();
    // The stick; with mustCentre only X = 0 with the Y already chosen.
    void ChooseStick(tpilotinput& input, bool mustCentre);
    void ChooseButtons(const Tmainformstate& form, tpilotinput& input);

    std::uint32_t variation_;
    std::map<std::int32_t, TFloatPoint> seen_; // last position of each obstacle by Serial
    std::vector<tobstacle> obstacles_;
    tmove move_ = tmove::None;
    std::int32_t moveStep_ = 0;
    std::int32_t specialKind_ = 0;
    bool pressingSpecial_ = false;
    std::int32_t specials_ = 0;
    std::int32_t lastSpecialFrame_ = -10000;
    std::int32_t lastX_ = 0, lastY_ = 0;
    float goalX_ = 180.0f, goalY_ = 400.0f;
};

// Enemies destroyed by the player's weapons, counted around each frame: call Before, run the
// frame, call After. An enemy counts when it turns from alive to dying; a laser kill when a homing
// laser aimed at it (from a lock slot or a special attack) was spent in the same frame.
class tkilltally {
public:
    void Before();
    void After();
    void Reset();

    std::int32_t Kills = 0;       // every destroyed enemy
    std::int32_t LaserKills = 0;  // of them by lock-on lasers
    std::int32_t ScoredKills = 0; // of them with a positive score value (the game's own count)

private:
    std::set<std::int32_t> alive_;
    std::map<std::int32_t, std::int32_t> lasers_; // laser Serial -> target Serial
};
