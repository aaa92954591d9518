/*
 * Raises Phase before calling SetupScene, so the next phase's branch runs for the unchanged Scene.
 */
#include "shell/sceneincrementer.h"

#include "shell/mainformstate.h"

void tsceneincrementer::Move() {
    tsprite::Move();
    if (!IsStarted()) return;
    if (mainform) {
        mainform->Phase += 1;
        mainform->SetupScene(mainform->Scene, mainform->Phase);
    }
    State = Dead;
}

void tsceneincrementer::Draw() {}
