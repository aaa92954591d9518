// Records a fight with chapter 00's boss for the game benchmark: the chapter played live on the
// offscreen display by a scripted pilot that steers away from the bullets and bodies it sees
// coming, until the game ends (or a time cap), then saved.
//   recordboss <folder>   writes <folder>/bossfight.dat
#include "platform/input/dinput.h"
#include "platform/win32/files.h"
#include "platform/win32/forms.h"
#include "shell/keystroke.h"
#include "shell/mainform.h"
#include "tools/headlessgame.h"
#include "sprites/sprite.h"
#include "sprites/spritelist.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kChapter00 = 10;
// The boss's timed phases and the closing take under 6,500 frames.
constexpr int kMaxFrames = 8000;
// Frames looked ahead: a first move held for kFirst frames, then a second one.
constexpr int kFirst = 6;
constexpr int kLookAhead = 18;
// The ship's speed along each axis of a held direction.
constexpr double kStep = 3.6;

// A bullet or a body: its hit box (relative to its place) and its velocity.
struct tthreat {
    double x, y, vx, vy, left, top, right, bottom;
};

std::vector<tthreat> Threats() {
    std::vector<tthreat> threats;
    for (const tspritelist* list : {EnemyBullets.get(), Enemies.get()}) {
        if (!list) continue;
        for (std::int32_t i = 0; i < list->Count(); ++i) {
            const tsprite* s = list->Items(i);
            if (!s || s->State != 0) continue;
            threats.push_back({s->X, s->Y, s->Velocity.X, s->Velocity.Y, static_cast<double>(s->HitBox.Left),
                               static_cast<double>(s->HitBox.Top), static_cast<double>(s->HitBox.Right),
                               static_cast<double>(s->HitBox.Bottom)});
        }
    }
    return threats;
}

// The danger of the plan: a hit soon counts most, a near pass a little, the field's edges, and a
// pull toward the ship's home low in the field.
double Danger(const std::vector<tthreat>& threats, double x, double y, int ax, int ay, int bx, int by) {
    double danger = 0.0;
    for (int t = 1; t <= kLookAhead; ++t) {
        const bool first = t <= kFirst;
        x += (first ? ax : bx) * kStep;
        y += (first ? ay : by) * kStep;
        if (x < 12 || x > 348) danger += 30.0;
        if (y < 160 || y > 468) danger += 30.0;
        // The ship's hit point sits below its centre.
        const double px = x + 0.5, py = y + 6.5;
        for (const tthreat& h : threats) {
            const double cx = h.x + h.vx * t, cy = h.y + h.vy * t;
            const double dx = std::max({cx + h.left - px, px - (cx + h.right), 0.0});
            const double dy = std::max({cy + h.top - py, py - (cy + h.bottom), 0.0});
            const double d = std::max(dx, dy);
            if (d < 3.0) danger += 1000.0 / t;
            else if (d < 16.0) danger += (16.0 - d) * 0.5 / t;
        }
    }
    const double hx = 180.0 - x, hy = 400.0 - y;
    return danger + 0.001 * (hx * hx + hy * hy);
}

// The stick toward the least danger; no buttons (the ship of chapter 00 has no weapons).
std::array<std::uint8_t, 256> PilotKeys() {
    std::array<std::uint8_t, 256> keys{};
    const tsprite* ship = PlayerList && PlayerList->Count() > 0 ? PlayerList->Items(0) : nullptr;
    if (!ship) return keys;
    const std::vector<tthreat> threats = Threats();
    int bestX = 0, bestY = 0;
    double best = 1e300;
    for (int ay = -1; ay <= 1; ++ay)
        for (int ax = -1; ax <= 1; ++ax)
            for (int by = -1; by <= 1; ++by)
                for (int bx = -1; bx <= 1; ++bx) {
                    const double d = Danger(threats, ship->X, ship->Y, ax, ay, bx, by);
                    if (d < best) {
                        best = d;
                        bestX = ax;
                        bestY = ay;
                    }
                }
    if (bestX < 0) keys[platform::DIK_LEFT] = 0x80;
    if (bestX > 0) keys[platform::DIK_RIGHT] = 0x80;
    if (bestY < 0) keys[platform::DIK_UP] = 0x80;
    if (bestY > 0) keys[platform::DIK_DOWN] = 0x80;
    return keys;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: recordboss <folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = argv[1];

    return RunHeadlessGame("recordboss", [&](Tmainform& form) {
        int status = 0;
        form.StartGame(false, kChapter00);
        int frame = 0, lost = 0, lives = form.Lives;
        // The chapter's close ends the game and saves it, as does the loss of the last ship.
        for (; frame < kMaxFrames && form.Scene == kChapter00 && form.Phase < 2 && form.Lives >= 0; ++frame) {
            const std::array<std::uint8_t, 256> keys = PilotKeys();
            platform::SetKeyboardStateForTest(&keys);
            form.GameTick();
            if (form.Lives < lives) ++lost;
            lives = form.Lives;
        }
        if (form.Phase < 2 && form.Lives >= 0) form.EndGame();
        std::printf("boss fight: %d frames, %d recorded, %d ships lost, phase %d\n", frame,
                    static_cast<int>(form.Recorder->Count()), lost, static_cast<int>(form.Phase));
        const std::string file = ReplayFileName(Level, kChapter00);
        std::error_code error;
        fs::create_directories(out, error);
        if (!platform::FileExists(file) ||
            !fs::copy_file(file, out / "bossfight.dat", fs::copy_options::overwrite_existing, error)) {
            std::fprintf(stderr, "recordboss: the fight was not saved to %s\n", (out / "bossfight.dat").string().c_str());
            status = 1;
        }
        return status;
    });
}
