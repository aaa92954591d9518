/*
 * Draws the pilot, title and menu box, and turns stick and button input into menu choices, both
 * only in scene -4. The handler writes the choices to the form, its ChapterMenu and Level, and the
 * drawing reads them back from there. Phase 0 ends by queueing a scene incrementer and phase 1 by
 * queueing a reset starter; while one is pending, the choices of its phase are locked. MenuConfirm
 * is set at the same moment and makes the title and the cursor flicker.
 */
#include "shell/chaptermenu.h"

#include "shell/resetstarter.h"
#include "shell/selector.h"
#include "sound_input/kinvoex.h"
#include "sound_input/sonveldriver.h"
#include "sprites/ff.h"
#include "sprites/noise.h"
#include "sprites/spriteindices.h"
#include "support/numeric.h"

namespace {

constexpr std::uint32_t kGreenLine = 0xFF00FF00u;
// The top byte of a colour is its alpha: this fill is green 0x77 at alpha 0x33, 51 of 255.
constexpr std::uint32_t kBoxFill = 0x33007700u;

void PlaySE(const char* key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}


// A filled rectangle with its outline.
void Box(tframedevice& device, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
         std::uint32_t fill) {
    device.FillRect(x1, y1, x2, y2, fill);
    device.DrawRectOutline(x1, y1, x2, y2, kGreenLine);
}

// The old assist panel goes, the new one comes in with scan-line noise.
void ModeSwitch(Tmainformframe& form, std::int32_t sprite) {
    PlaySE("whitenoise");
    PlaySE("selectormove");
    Effects->Add(Make<tnoise>(20));
    form.RemoveFFs();
    auto panel = Make<tff>(8, 200, 128, 256, TFloatPoint{0.0f, 0.0f}, 60, sprite);
    // The delay of 30 outlasts the noise's life of 20.
    panel->StartDelay = 30;
    panel->Style = 3;
    Overlay->Add(std::move(panel));
}

void AddNoise(std::int32_t life, std::int32_t startDelay) {
    auto noise = Make<tnoise>(life);
    noise->StartDelay = startDelay;
    Effects->Add(std::move(noise));
}

} // namespace

void DrawChapterMenu(Tmainformframe& form) {
    if (form.Scene != -4) return;
    tframedevice& device = form.FrameDevice();

    const std::int32_t pilot = form.AssistMode ? Sprite291 : Sprite290;
    device.DrawSprite(pilot, (360 - device.GetWidth(pilot)) / 2, 480 - device.GetHeight(pilot), -1, -1, 255);

    // After the confirm the title and the cursor show only on frames whose count divides by 5.
    const bool blinkOff = form.MenuConfirm && form.FrameCount % 5 != 0;
    const std::int32_t title = form.AssistMode ? Sprite256 : Sprite255;
    if (!blinkOff) device.DrawSprite(title, (360 - device.GetWidth(title)) / 2, 40, -1, -1, 255);

    if (form.Phase != 1) return;
    Box(device, 200, 172, 352, 456, kBoxFill);
    device.DrawSprite(Sprite184, 212, 182, -1, -1, 255);

    // BlinkAlpha 1.0 gives alpha 119 and the colour 0x77007700; 0.5 gives 60 and 0x3C007700.
    // Nothing clamps the value, so it must keep the alpha within one byte.
    const auto alpha = static_cast<std::uint64_t>(Round(119.0L * static_cast<ext>(form.BlinkAlpha)));
    const auto c = static_cast<std::uint32_t>((alpha << 24) + 0x7700u);
    if (!blinkOff && form.ChapterMenu) {
        const std::int32_t n = form.ChapterMenu->Cursor;
        // Entry 0 stands apart at y 245; the others follow 16 pixels apart, entry 1 at 293 and
        // entry 2 at 309.
        const std::int32_t y1 = n == 0 ? 245 : 293 + 16 * (n - 1);
        Box(device, 211, y1, 342, y1 + 12, c);
    }
    if (Level == 0) Box(device, 210, 196, 247, 208, c);
    else if (Level == 1) Box(device, 250, 196, 287, 208, c);
}

void HandleChapterMenu(Tmainformframe& form, tstickpair& stick) {
    if (form.Scene != -4) return;
    StickState state;
    if (form.kinvo) form.kinvo->GetState(state);
    const std::int32_t x = state.lX;
    const std::int32_t y = state.lY;
    // The pair is stored before the return for a waiting replay, so the frame has its stick even
    // when the menu ignores it.
    stick.X = x;
    stick.Y = y;
    // A dropped replay waits to start: its header holds the game's choices (blade-only, assistance,
    // level) and its buttons now, and the menu must not change them before it starts.
    if (HasPlaybackStarter()) return;
    const auto down = [&form](std::int32_t button) { return form.kinvo && form.kinvo->IsButtonDown(button); };

    // Read on each call, ahead of the pending checks below, so the blade button still counts after
    // the chapter is confirmed.
    form.BladeOnly = down(form.Buttons.blade) ? 1 : 0;
    // A direction counts only if the previous value was exactly 0: a swing from up straight to
    // down, with no centred frame between, does nothing.
    const bool up = form.PrevStickY == 0.0f && y < 0;
    const bool dn = form.PrevStickY == 0.0f && y > 0;
    const bool left = form.PrevStickX == 0.0f && x < 0;
    const bool right = form.PrevStickX == 0.0f && x > 0;

    if (form.Phase == 0) {
        // The shot button below is read as held, not as newly pressed; without this return a held
        // button would queue another incrementer on the next frame.
        if (form.HasSceneIncrementer()) return;
        if (up) {
            if (form.AssistMode) {
                form.AssistMode = 0;
                ModeSwitch(form, Sprite292);
                form.CameraTarget.AngleX = Single(static_cast<ext>(form.CameraTarget.AngleX) + 1.0L);
            }
        } else if (dn && !form.AssistMode) {
            form.AssistMode = 1;
            ModeSwitch(form, Sprite293);
            form.CameraTarget.AngleX = Single(static_cast<ext>(form.CameraTarget.AngleX) - 1.0L);
        }
        if (down(form.Buttons.shot)) {
            PlaySE("select");
            // The noise starts at 60 and lives 30, so it ends with the incrementer's 90; the
            // chapter's confirm splits the same 90 into 59 and 31.
            AddNoise(30, 60);
            form.AddSceneIncrementer(90);
            form.MenuConfirm = 1;
        }
    } else if (form.Phase == 1) {
        if (form.HasResetStarter()) return;
        if (left) {
            PlaySE("selectormove");
            Level = 0;
            // Phase 1 offsets the target from where the camera is now, so quick presses do not add
            // up as they do in phase 0, which moves the target itself.
            form.CameraTarget.AngleY = Single(static_cast<ext>(form.Camera.AngleY) + 0.5L);
        } else if (right) {
            PlaySE("selectormove");
            Level = 1;
            form.CameraTarget.AngleY = Single(static_cast<ext>(form.Camera.AngleY) - 0.5L);
        }
        if (up) {
            if (form.ChapterMenu) form.ChapterMenu->Prev();
            PlaySE("selectormove");
            form.CameraTarget.AngleX = Single(static_cast<ext>(form.Camera.AngleX) + 0.5L);
        } else if (dn) {
            if (form.ChapterMenu) form.ChapterMenu->Next();
            PlaySE("selectormove");
            form.CameraTarget.AngleX = Single(static_cast<ext>(form.Camera.AngleX) - 0.5L);
        }
        if (down(form.Buttons.shot) && form.ChapterMenu) {
            PlaySE("select");
            AddNoise(31, 59);
            form.AddResetStarter(90, form.ChapterMenu->CurrentValue(), false);
            form.MenuConfirm = 1;
        }
    }
}
