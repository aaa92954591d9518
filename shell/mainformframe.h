// The main form's frame pump and per-frame routine, and the operations that take all members of
// one class out of a list.
#pragma once
#include "shell/framedevice.h"
#include "shell/mainformstate.h"
#include "platform/win32/forms.h"
#include "sprites/spritelist.h"

#include <cstdint>
#include <memory>

class tff;
class tshockwave;
class tsword;
class tlockonsite;
class tlockedmarker;

// The stick of one frame: x and y, each -1, 0 or 1.
struct tstickpair {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// Where the press-start step sends the frame.
enum class tpressstartresult {
    Continue,          // player control follows
    ToMenu,            // the menu was opened: the frame ends after its last step
    StartWithoutCredit // start held without a credit: the frame goes on with the enemy bullets
};

// Where player control sends the frame.
enum class tplayercontrolresult {
    Done,          // the player tests follow
    NoPlayer,      // the frame goes on with the enemy bullets
    Restart,       // the frame goes on with the control sprites
    SpecialStarted,// the frame ends after its last step
    Frozen,        // the frame goes on with the player's draw
    Untouchable    // the player's move and draw follow without the player tests
};

class Tmainformframe : public Tmainformstate {
public:
    Tmainformframe();
    ~Tmainformframe() override;

    // The application's idle handler: one frame when FrameInterval milliseconds have passed since
    // the last one (the 32-bit clock may wrap), never more than one, no catch-up.
    void AppIdle(platform::TObject* sender, bool& done);
    // One frame.
    void GameTick();

    // Take every member of the class (or a descendant) out of its list without destroying it.
    template <class T = tff>
    void RemoveFFs() { Overlay->ExtractAll<T>(); }
    template <class T = tshockwave>
    void RemoveShockwaves() { Effects->ExtractAll<T>(); }
    template <class T = tsword>
    void RemoveSwords() { PlayerWeapons->ExtractAll<T>(); }
    template <class T = tlockonsite>
    void RemoveSights() { PlayerWeapons->ExtractAll<T>(); }
    template <class T = tlockedmarker>
    void RemoveLockedMarkers() { Effects->ExtractAll<T>(); }

    // The display as the frame sees it; never null.
    tframedevice& FrameDevice() const { return *frameDevice_; }
    void SetFrameDevice(std::unique_ptr<tframedevice> device);

    // The ship, as the frame last took it (GetPlayer); the player's death clears it.
    tsprite* Player = nullptr;
    // The frame's stick pair; it becomes PrevStickX and PrevStickY at the end of the frame.
    tstickpair Stick;

    // Steps of other parts of the shell, at their place in the frame.
    virtual void MoveScrollVectorControler();
    virtual void StageScript();
    virtual void NextDemo();
    virtual void DrawMenu();
    virtual void HandleMenu(tstickpair& stick);
    virtual void LockOnRemove(std::int32_t serial);
    virtual void WeaponTests(tsprite& weapon);
    virtual void CreditStep();
    virtual tpressstartresult PressStartStep();
    virtual tplayercontrolresult PlayerControl(tstickpair& stick);
    // The restart combination on the live buttons; true when it fired (a new game starts at the
    // control sprites).
    virtual bool RestartCombination();
    virtual void PlayerTests();
    virtual void DrawHUD();

protected:
    // The millisecond clock the pump reads (timeGetTime).
    virtual std::uint32_t Now();
    // Gives the processor away while the next frame is not due; game time is not affected.
    virtual void IdleWait(std::uint32_t milliseconds);
    // The input poll of the frame: the joystick, then the keyboard.
    virtual void PollInput();

    // Class tests of the list passes: the members of Effects and of Overlay that move while the game
    // is frozen, and the member of ControlSprites after which the walk of the frame ends.
    virtual bool MovesFrozenInEffects(const tsprite& s);
    virtual bool MovesFrozenInOverlay(const tsprite& s);
    virtual bool IsResetStarter(const tsprite& s);

private:
    enum class tframeexit { ControlSprites, End };

    tframeexit SceneSteps();
    void EnemiesPasses();
    void PlayerWeaponsPass();
    void ScreenShake();
    void ScanLineNoise();
    void CountFrameRate();
    void DrawPanels();
    void ControlSpritesPass();
    void EndOfFrame();

    std::unique_ptr<tframedevice> frameDevice_;
};
