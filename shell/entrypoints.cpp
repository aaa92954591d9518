// The steps of the frame that other parts of the game fill in; until then each does nothing.
#include "shell/entrypoints.h"
#include "shell/mainformframe.h"
#include "shell/collisions.h"
#include "player/lockonsystem.h"

void Tmainformframe::MoveScrollVectorControler() {}
void Tmainformframe::StageScript() {}
void Tmainformframe::NextDemo() {}
void Tmainformframe::DrawMenu() {}
void Tmainformframe::HandleMenu(tstickpair&) {}
void Tmainformframe::LockOnRemove(std::int32_t serial) {
    if (LockOn) LockOn->Remove(serial);
}
// The leading :: picks the free function; inside the class the bare name finds this member, which
// takes no form.
void Tmainformframe::WeaponTests(tsprite& weapon) { ::WeaponTests(*this, weapon); }
void Tmainformframe::CreditStep() {}
tpressstartresult Tmainformframe::PressStartStep() { return tpressstartresult::Continue; }
tplayercontrolresult Tmainformframe::PlayerControl(tstickpair&) {
    // A missing ship is reported before a frozen frame, so NoPlayer wins when both hold. The stick
    // pair is left as it came.
    if (!Player) return tplayercontrolresult::NoPlayer;
    return IsFrozen() ? tplayercontrolresult::Frozen : tplayercontrolresult::Done;
}
bool Tmainformframe::RestartCombination() { return false; }
void Tmainformframe::PlayerTests() { ::PlayerTests(*this); }
void Tmainformframe::DrawHUD() {}

// This and the next answer false for every sprite, so none is reported as moving in a frozen
// frame.
bool Tmainformframe::MovesFrozenInEffects(const tsprite&) { return false; }
bool Tmainformframe::MovesFrozenInOverlay(const tsprite&) { return false; }
bool Tmainformframe::IsResetStarter(const tsprite&) { return false; }
