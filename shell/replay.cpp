/*
 * Supplies each frame's input, live or from the recorder, and moves whole recordings between the
 * form and files. TakeFrameInput records raw button numbers and maps them to actions afterwards,
 * so playback needs the button configuration that was in force; it therefore travels in the header
 * and is loaded back into the form.
 */
#include "shell/replay.h"

#include "platform/win32/clock.h"
#include "sound_input/kinvoex.h"
#include "support/numeric.h"

#include <algorithm>
#include <cctype>

namespace {

bool Recorded(const tkeystroke& frame, std::int32_t button) {
    // A configured number outside 0 to 15 reads as not pressed instead of indexing past the
    // recorded states.
    return button >= 0 && button < 16 && frame.ButtonStates[static_cast<std::size_t>(button)] != 0;
}

// Live and recorded input share this one mapping and differ just in read, so an action added here
// reaches both. Credit and start are not mapped.
template <class Read>
tactionstates ReadActions(const ButtonConfig& b, Read read) {
    tactionstates a;
    a.shot = read(b.shot);
    a.ray = read(b.ray);
    a.blade = read(b.blade);
    a.leftroll = read(b.leftroll);
    a.rightroll = read(b.rightroll);
    a.reload = read(b.reload);
    a.dash = read(b.dash);
    a.shotray = read(b.shotray);
    a.bladeshot = read(b.bladeshot);
    a.bladeray = read(b.bladeray);
    return a;
}

bool EndsInDat(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // Taking the byte as unsigned char keeps tolower within its valid range; bytes from 0x80 up
    // stay as they are. "A.DAT" passes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    });
    return ext == ".dat";
}

} // namespace

bool IsReplayScene(std::int32_t scene) { return scene > 0 || scene == -1 || scene == -2; }

tframeinput TakeFrameInput(Tmainformstate& form, std::int32_t liveX, std::int32_t liveY) {
    tframeinput input;
    if (form.Replaying) {
        const tkeystroke blank;
        // Next is called once and its frame serves the stick and all buttons; a call per button
        // would use up several frames.
        const tkeystroke* frame = form.Recorder ? &form.Recorder->Next() : &blank;
        input.X = frame->X;
        input.Y = frame->Y;
        input.Actions = ReadActions(form.Buttons, [frame](std::int32_t b) { return Recorded(*frame, b); });
        return input;
    }
    TKinvoEx* kinvo = form.kinvo;
    const auto live = [kinvo](std::int32_t b) { return kinvo && kinvo->IsButtonDown(b); };
    // When the recorder is full, recording stops but the live input still controls the game.
    if (form.Recorder && IsReplayScene(form.Scene) && form.Recorder->Count() < tkeystrokes::MaxFrames()) {
        std::array<bool, 16> buttons{};
        for (std::int32_t i = 0; i < 16; ++i) buttons[static_cast<std::size_t>(i)] = live(i);
        form.Recorder->AddFrame(liveX, liveY, buttons);
    }
    input.X = liveX;
    input.Y = liveY;
    input.Actions = ReadActions(form.Buttons, live);
    return input;
}

std::int32_t ReplayPlayTime(std::uint32_t elapsed) {
    // Milliseconds become units of 1/59 second: 2000 gives 118.
    return static_cast<std::int32_t>(Round(static_cast<ext>(elapsed) / 1000.0L * 59.0L));
}

treplayheader CurrentReplayHeader(const Tmainformstate& form, const std::string& exeDigest, std::uint32_t now) {
    treplayheader h;
    h.Version = tkeystrokes::ReplayVersion;
    h.ExeDigest = exeDigest;
    h.ScoreName = form.ScoreName;
    h.GameSeed = form.GameSeed;
    h.Scene = form.Scene;
    h.Score = form.Score;
    h.Level = Level;
    h.Kills = form.Kills;
    h.LaserKills = form.LaserKills;
    h.ShotReloads = form.ShotReloads;
    h.RayReloads = form.RayReloads;
    h.Purges = form.Purges;
    // Unsigned subtraction survives a wrap of the tick counter: a start at 4294967000 and now at
    // 704 give 1000 ms, stored as 59.
    h.PlayTime = ReplayPlayTime(now - static_cast<std::uint32_t>(form.GameStartTick));
    h.BladeOnly = form.BladeOnly;
    h.Cleared = form.Cleared;
    h.Buttons = form.Buttons;
    h.NeutralCheck = form.NeutralCheck;
    h.AssistMode = form.AssistMode;
    return h;
}

bool SaveReplay(Tmainformstate& form, const std::string& exeDigest) {
    if (form.Replaying || !IsReplayScene(form.Scene) || !form.Recorder) return false;
    const treplayheader header = CurrentReplayHeader(form, exeDigest, platform::GetTickCount());
    return form.Recorder->SaveToFile(ReplayFileName(header.Level, header.Scene), header);
}

bool LoadReplay(Tmainformstate& form, const std::string& fileName, std::int32_t& scene) {
    if (!form.Recorder) return false;
    // Level is the global, so loading changes it along with the form's fields; the scene goes back
    // to the caller and form.Scene stays untouched.
    return form.Recorder->LoadFromFile(tkeystrokes::ReplayVersion, fileName, form.ScoreName, form.GameSeed, scene,
                                       Level, form.Buttons, form.AssistMode, form.NeutralCheck, form.BladeOnly);
}

bool DropFiles(Tmainformstate& form, const std::vector<std::string>& files) {
    // The first file alone decides; further dropped files are ignored.
    if (files.empty() || !EndsInDat(files.front())) return false;
    std::int32_t scene = 0;
    if (!LoadReplay(form, files.front(), scene)) return false;
    form.LoadCreditKeys();
    form.AddResetStarter(2, scene, true);
    return true;
}
