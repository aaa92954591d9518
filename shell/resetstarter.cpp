/*
 * Keeps a pending game start as a sprite in ControlSprites, whose death is the start itself. Move
 * raises the form's ResetPending when one count is left, and Vanish lowers it again, calls
 * StartGame and lays a black filter over the new scene. The helpers find starters by walking the
 * list with a dynamic_cast. Code that extracts a starter skips its Vanish, so it has to lower
 * ResetPending through ForgetStarters.
 */
#include "shell/resetstarter.h"

#include "shell/mainformstate.h"
#include "shell/sceneincrementer.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/spritelist.h"

tresetstarter::tresetstarter(std::int32_t delay, std::int32_t scene, bool playback) {
    // The sprite is created already dying, so the base class's death count serves as the timer.
    State = Dying;
    DieTime = delay;
    DieCount = delay;
    StartScene = scene;
    Playback = playback ? 1 : 0;
    NoFadeIn = 0;
}

void tresetstarter::Move() {
    tsprite::Move();
    if (DieCount == 1 && mainform) mainform->ResetPending = 1;
}

void tresetstarter::Vanish() {
    tsprite::Vanish();
    if (!mainform) return;
    mainform->ResetPending = 0;
    mainform->StartGame(Playback != 0, StartScene);
    // The filter begins opaque black and fades out, which shows as the scene fading in.
    if (!NoFadeIn && Overlay) Overlay->Add(tfullscreenfilter::CreateFadeOut(0xFF000000u, 120));
}

namespace {

// A starter taken out without its Vanish may already have blacked the field for its start, one
// frame before it; the field is shown again.
void ForgetStarters() {
    if (mainform) mainform->ResetPending = 0;
}

} // namespace

tresetstarter* AddResetStarter(std::int32_t delay, std::int32_t scene, bool playback, bool noFadeIn) {
    if (!ControlSprites) return nullptr;
    // This has to come before Add, or the new starter would be extracted with the old ones.
    if (playback && ControlSprites->ExtractAll<tresetstarter>() > 0) ForgetStarters();
    auto starter = Make<tresetstarter>(delay, scene, playback);
    starter->NoFadeIn = noFadeIn ? 1 : 0;
    // The list takes ownership, so the returned pointer is valid only while the starter stays in
    // it.
    return ControlSprites->Add(std::move(starter));
}

bool HasPlaybackStarter() {
    if (!ControlSprites) return false;
    for (std::int32_t i = 0; i < ControlSprites->Count(); ++i)
        if (auto* s = dynamic_cast<tresetstarter*>(ControlSprites->Items(i)); s && s->Playback) return true;
    return false;
}

bool HasResetStarter() {
    if (!ControlSprites) return false;
    for (std::int32_t i = 0; i < ControlSprites->Count(); ++i)
        if (dynamic_cast<tresetstarter*>(ControlSprites->Items(i))) return true;
    return false;
}

void RemoveAttractStarters() {
    if (!ControlSprites) return;
    bool removed = false;
    std::int32_t i = 0;
    // The index moves on only past an item that stays: after Extract(2), the former item 3 is at 2
    // and must be tested too.
    while (i < ControlSprites->Count()) {
        auto* s = dynamic_cast<tresetstarter*>(ControlSprites->Items(i));
        if (s && (s->Playback || s->StartScene == -5)) {
            ControlSprites->Extract(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) ForgetStarters();
}

void AddSceneIncrementer(std::int32_t startDelay) {
    if (!Effects) return;
    auto incrementer = Make<tsceneincrementer>();
    incrementer->StartDelay = startDelay;
    Effects->Add(std::move(incrementer));
}

bool HasSceneIncrementer() {
    if (!Effects) return false;
    for (std::int32_t i = 0; i < Effects->Count(); ++i)
        if (dynamic_cast<tsceneincrementer*>(Effects->Items(i))) return true;
    return false;
}
