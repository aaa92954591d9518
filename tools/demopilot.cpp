/*
 * Turns the game state into the input of one frame and tallies the kills around a frame. Decide
 * lists what can hit the ship, picks a goal point, lets ChooseButtons advance a short button
 * sequence, then lets ChooseStick weigh danger against the way to the goal. The buttons come first
 * because a special attack fixes the stick for its frame. Obstacle positions, the move in progress
 * and the last stick carry over between calls, so a pilot expects one Decide per played frame.
 * PilotKeys turns the result into a keyboard image, and tkilltally compares the sprite lists
 * before and after the frame.
 */
#include "tools/demopilot.h"

#include "enemies/enemy.h"
#include "player/lockonlaser.h"
#include "player/lockonsystem.h"
#include "player/player.h"
#include "sound_input/kinvoex.h"
#include "sprites/spritelist.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Applied to each axis on its own in the forecast, so a diagonal step is 3.6 across and 3.6 down.
constexpr float kShipSpeed = 3.6f;
// Frames looked ahead, and how many of them the first choice of stick is held.
constexpr int kHorizon = 14;
constexpr int kFirstLeg = 3;

struct tcentre {
    float X, Y, HalfW, HalfH;
};

// A hit box from 100 to 108 across gives X 104 and HalfW 4. The centre need not be the sprite's
// own X and Y.
tcentre CentreOf(const tsprite& s) {
    TRect box;
    s.GetHitBox(box);
    return {(box.Left + box.Right) * 0.5f, (box.Top + box.Bottom) * 0.5f, (box.Right - box.Left) * 0.5f,
            (box.Bottom - box.Top) * 0.5f};
}

bool InField(const tsprite& s) { return s.X > 0 && s.X < FieldWidth && s.Y > 0 && s.Y < FieldHeight; }

float Distance(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// Whether the button was down in PrevButtons; an index outside 0 to 19 counts as released.
bool Hold(const Tmainformstate& form, std::int32_t button) {
    return button >= 0 && button < 20 && form.PrevButtons[button] != 0;
}

} // namespace

std::array<std::uint8_t, 256> PilotKeys(const Tmainformstate& form, const tpilotinput& input) {
    std::array<std::uint8_t, 256> keys{};
    if (!form.kinvo) return keys;
    const auto& table = form.kinvo->KeyTable[0];
    // Table entries out of range and key codes outside 1 to 255 are dropped, so such a button
    // presses nothing.
    const auto press = [&](std::int32_t entry) {
        if (entry < 0 || entry >= TKinvoEx::kKeyEntries) return;
        const std::int32_t key = table[entry];
        if (key > 0 && key < 256) keys[static_cast<std::size_t>(key)] = 0x80;
    };
    if (input.X < 0) press(TKinvoEx::Left);
    if (input.X > 0) press(TKinvoEx::Right);
    if (input.Y < 0) press(TKinvoEx::Up);
    if (input.Y > 0) press(TKinvoEx::Down);
    if (input.Shot) press(form.Buttons.shot);
    if (input.Ray) press(form.Buttons.ray);
    if (input.Blade) press(form.Buttons.blade);
    if (input.Reload) press(form.Buttons.reload);
    return keys;
}

tdemopilot::tdemopilot(std::uint32_t variation) : variation_(variation) {}

// Speed is the move of the box centre since the last call; a Serial not seen then falls back on
// Velocity plus Impulse.
void tdemopilot::Observe() {
    obstacles_.clear();
    std::map<std::int32_t, TFloatPoint> seen;
    const auto add = [&](const tsprite& s, bool body) {
        const tcentre c = CentreOf(s);
        float vx = s.Velocity.X + s.Impulse.X, vy = s.Velocity.Y + s.Impulse.Y;
        const auto last = seen_.find(s.Serial);
        if (last != seen_.end()) {
            vx = c.X - last->second.X;
            vy = c.Y - last->second.Y;
            // A jump (a bullet moved by its owner, a new member under an old Serial) is no speed.
            if (std::fabs(vx) > 40 || std::fabs(vy) > 40) vx = vy = 0;
        }
        seen[s.Serial] = {c.X, c.Y};
        // Bodies move before the ship is tested, bullets after: a body is one frame further on.
        const float lead = body ? 1.0f : 0.0f;
        // A body at X 100 moving 2 a frame is stored at 102, so step j of the forecast finds it at
        // 102 + 2j; a bullet at 100 stays at 100.
        obstacles_.push_back({c.X + vx * lead, c.Y + vy * lead, vx, vy, c.HalfW, c.HalfH});
    };
    if (EnemyBullets)
        for (std::int32_t i = 0; i < EnemyBullets->Count(); ++i) add(*EnemyBullets->Items(i), false);
    if (Enemies)
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const auto* e = dynamic_cast<const tenemy*>(Enemies->Items(i));
            if (!e) continue;
            // An enemy deeper in the field now may come down to the ship's plane in the frames ahead.
            const bool touches = e->CanTouchPlayer() || (e->State != tsprite::Dead && e->Z > 0 && e->Z < 1.5f &&
                                                         e->NoBodyContact == 0);
            if (touches) add(*e, true);
        }
    // Replaced as a whole, so that a Serial absent this frame is forgotten and starts without a
    // measured speed if it returns.
    seen_ = std::move(seen);
}

// Tries the nine sticks of the first leg with nine for the second, 81 paths, and keeps the first
// leg of the cheapest. With mustCentre a single first leg is left, X 0 with the Y already in
// input. Without a ship input stays as it was.
void tdemopilot::ChooseStick(tpilotinput& input, bool mustCentre) {
    const tplayer* ship = GetPlayer();
    if (!ship) return;
    const tcentre c = CentreOf(*ship);
    // Paths are moved in ship coordinates, where the screen limits apply, but tested at the centre
    // of the hit box; this offset leads from one to the other.
    const float offX = c.X - ship->X, offY = c.Y - ship->Y;
    // ScreenBox is relative to the ship: with Left -10 and Right 10 the ship's X may run from 10
    // to FieldWidth - 10.
    const float minX = static_cast<float>(-ship->ScreenBox.Left), maxX = static_cast<float>(FieldWidth - ship->ScreenBox.Right);
    const float minY = static_cast<float>(-ship->ScreenBox.Top), maxY = static_cast<float>(FieldHeight - ship->ScreenBox.Bottom);
    const float margin = 2.5f + static_cast<float>(variation_ % 3);
    const float impulseX = ship->Impulse.X, impulseY = ship->Impulse.Y;
    // Untouchable for the whole horizon (a long power mode), the ship goes for the bullets to cut.
    const bool untouchable = ship->State == tsprite::Appearing && ship->AppearCount > kHorizon + 4;
    // Local copies, so that chasing a bullet does not change the goal that Decide set.
    float goalX = goalX_, goalY = goalY_;
    if (untouchable && ship->PowerTimer > 0) {
        float nearest = std::numeric_limits<float>::max();
        for (const tobstacle& o : obstacles_) {
            const float d = Distance(o.X, o.Y, c.X, c.Y);
            if (d < nearest && o.X > 0 && o.X < FieldWidth && o.Y > 0 && o.Y < FieldHeight) {
                nearest = d;
                goalX = o.X;
                goalY = o.Y + 24.0f;
            }
        }
    }

    // Only what can come near the ship within the horizon is looked at.
    std::vector<tobstacle> near;
    // The first term is 75.6, enough for a full diagonal run of about 71.3 in 14 frames. The
    // impulse is taken without its decay, which errs towards looking at too much.
    const float reach = kShipSpeed * kHorizon * 1.5f + std::hypot(impulseX, impulseY) * kHorizon + margin + 16.0f;
    for (const tobstacle& o : obstacles_) {
        // An untouchable ship leaves near empty, so danger adds nothing and the paths differ by
        // their distance to the goal and the price of a new stick.
        if (untouchable) break;
        const float span = reach + std::hypot(o.VX, o.VY) * kHorizon + std::max(o.HalfW, o.HalfH);
        if (Distance(o.X, o.Y, c.X, c.Y) < span) near.push_back(o);
    }

    // Danger of one path: heavy for a hit, light for passing close; a hit in the nearest frames
    // weighs most.
    const auto danger = [&](int x1, int y1, int x2, int y2, float& endX, float& endY) {
        // The ship is moved before each test, and its impulse fades by 4% a frame. Clamping at
        // every step keeps a path from gaining distance beyond the field's edge.
        float x = ship->X, y = ship->Y;
        float ix = impulseX, iy = impulseY;
        float cost = 0;
        for (int j = 1; j <= kHorizon; ++j) {
            const int dx = j <= kFirstLeg ? x1 : x2, dy = j <= kFirstLeg ? y1 : y2;
            x = std::clamp(x + dx * kShipSpeed + ix, minX, maxX);
            y = std::clamp(y + dy * kShipSpeed + iy, minY, maxY);
            ix *= 0.96f;
            iy *= 0.96f;
            const float sx = x + offX, sy = y + offY;
            // The margin widens with the uncertainty of the forecast: at variation 0 from 2.65 at
            // step 1 to 4.6 at step 14.
            const float grow = margin + 0.15f * static_cast<float>(j);
            for (const tobstacle& o : near) {
                const float ox = o.X + o.VX * static_cast<float>(j), oy = o.Y + o.VY * static_cast<float>(j);
                // The ship counts as half a pixel each way from its centre. Boxes meet only when
                // they overlap on both axes, so both gaps must be small; a negative gap is an
                // overlap on that axis.
                const float gapX = std::fabs(sx - ox) - o.HalfW - 0.5f, gapY = std::fabs(sy - oy) - o.HalfH - 0.5f;
                // A hit costs 100000 at step 1 and still about 7143 at step 14, while a goal 200
                // pixels away costs 100. Reaching the goal therefore cannot pay for a hit.
                if (gapX < grow && gapY < grow)
                    cost += 100000.0f / static_cast<float>(j);
                else if (gapX < grow + 10 && gapY < grow + 10)
                    cost += 3.0f / static_cast<float>(j);
            }
        }
        endX = x + offX;
        endY = y + offY;
        return cost;
    };

    float best = std::numeric_limits<float>::max();
    int bestX = 0, bestY = 0;
    for (int y1 = -1; y1 <= 1; ++y1)
        for (int x1 = -1; x1 <= 1; ++x1) {
            if (mustCentre && (x1 != 0 || y1 != input.Y)) continue;
            // A first leg is judged by its best continuation. The second leg itself is not kept,
            // since the next frame searches again.
            float least = std::numeric_limits<float>::max();
            for (int y2 = -1; y2 <= 1; ++y2)
                for (int x2 = -1; x2 <= 1; ++x2) {
                    float ex = 0, ey = 0;
                    float cost = danger(x1, y1, x2, y2, ex, ey);
                    cost += Distance(ex, ey, goalX, goalY) * 0.5f;
                    least = std::min(least, cost);
                }
            // A change of stick costs as much as 2 pixels of goal distance, which stops the ship
            // from trembling between nearly equal paths.
            if (x1 != lastX_ || y1 != lastY_) least += 1.0f;
            if (least < best) {
                best = least;
                bestX = x1;
                bestY = y1;
            }
        }
    input.X = bestX;
    input.Y = bestY;
}

// Works as a small state machine. A move is picked only while move_ is None; the switch then plays
// one frame of it per call, with moveStep_ as its position. A move under way is finished even if
// its cause has gone, unless the ship, the lock system or the weapons are missing.
void tdemopilot::ChooseButtons(const Tmainformstate& form, tpilotinput& input) {
    const tplayer* ship = GetPlayer();
    const tlockonsystem* lock = form.LockOn;
    pressingSpecial_ = false;
    if (!ship || !lock || ship->Unarmed) {
        move_ = tmove::None;
        return;
    }
    const bool cooling = form.ShotReloadCooldown > 0 || form.RayReloadCooldown > 0 || form.PurgeCooldown > 0;
    // Appearing (untouchable) the ship acts as when alive; flying in it does not.
    const bool ready = ship->State == tsprite::Alive || ship->State == tsprite::Appearing;
    const tcentre c = CentreOf(*ship);

    // An obstacle within 64 counts as both close and near. Enemies are counted separately, because
    // targets takes them at any Z and bodiesClose only in the ship's plane.
    std::int32_t bulletsNear = 0, bulletsClose = 0, bodiesClose = 0, targets = 0;
    for (const tobstacle& o : obstacles_) {
        const float d = Distance(o.X, o.Y, c.X, c.Y);
        if (d < 120) ++bulletsNear;
        if (d < 64) ++bulletsClose;
    }
    if (Enemies)
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const auto* e = dynamic_cast<const tenemy*>(Enemies->Items(i));
            if (!e || e->State != tsprite::Alive || e->HitPoints <= 0 || !InField(*e)) continue;
            ++targets;
            if (e->Z == 0.0f && Distance(e->X, e->Y, c.X, c.Y) < 80) ++bodiesClose;
        }

    // The 1000 is a mere start value; shortest is read only when unfired is above 0.
    std::int32_t unfired = 0, shortest = 1000;
    for (const LockSlot& slot : lock->Slots)
        if (slot.Target != -1 && !slot.Fired) {
            ++unfired;
            shortest = std::min(shortest, slot.Timer);
        }

    if (move_ == tmove::None && ready && form.Freeze == 0) {
        const std::int32_t sinceSwing = form.FrameCount - form.LastSwordFrame;
        // The order of the tests is the priority: purge, shot reload, ray reload, special, lasers,
        // swing. The ray reload also waits until no lock is held.
        if (!cooling && ship->PowerTimer == 0 && (form.SwordBroken || ship->BladeGaugeMax < 100.0f) && sinceSwing > 64)
            move_ = tmove::Purge;
        else if (!cooling && form.ShotAmmo < 24)
            move_ = tmove::ShotReload;
        else if (!cooling && form.RayAmmo < 32 && lock->LockCount() == 0)
            move_ = tmove::RayReload;
        else if (form.Gauge >= 1000 && targets > 0 &&
                 form.FrameCount - lastSpecialFrame_ > (form.FreeGauge ? 150 : 420) + static_cast<std::int32_t>(variation_ % 3) * 20 &&
                 (targets >= 4 || (ship->PowerTimer == 0 && bulletsNear >= 2))) {
            // By turns: the power mode, whose blade cuts bullets; spears at a strong locked enemy;
            // the special lasers at a crowd.
            const std::int32_t spearTarget = lock->AnyLockedAlive();
            // FindSerial is asked only with a real target; big stays null otherwise and the spears
            // are passed over.
            const tsprite* big = spearTarget != -1 && Enemies ? Enemies->FindSerial(spearTarget) : nullptr;
            if (ship->PowerTimer == 0 && specials_ % 3 == 0)
                specialKind_ = 2;
            else if (big && big->HitPoints > 80)
                specialKind_ = 1;
            else if (targets >= 4 || ship->PowerTimer != 0)
                specialKind_ = 3;
            else
                specialKind_ = 2;
            move_ = tmove::Special;
        } else if (!cooling && unfired > 0 && form.RayAmmo > 0 &&
                   (lock->LockCount() == tlockonsystem::kSlots || form.FrameCount - form.LastLockFrame >= 18 ||
                    shortest < 60))
            move_ = tmove::Lasers;
        else if (form.PurgeCooldown == 0 && ship->CanSpendBladeGauge() &&
                 (bodiesClose > 0 || (ship->PowerTimer > 0 && (bulletsClose > 0 || form.FrameCount % 48 == 0))))
            move_ = tmove::Swing;
        moveStep_ = 0;
    }

    // The default: the shot held while it can fire.
    input.Shot = form.ShotAmmo > 0 && form.ShotReloadCooldown == 0 && form.RayReloadCooldown == 0;
    // A move picked above plays its first step in this same call.
    switch (move_) {
    case tmove::None: break;
    case tmove::Purge:
    case tmove::ShotReload:
    case tmove::RayReload:
        // A release, then reload with the button pressed afresh.
        input.Shot = false;
        // Step 0 releases and step 1 presses, so the move takes two calls.
        if (moveStep_ == 1) {
            input.Reload = true;
            input.Shot = move_ == tmove::ShotReload;
            input.Ray = move_ == tmove::RayReload;
            input.Blade = move_ == tmove::Purge;
        }
        if (++moveStep_ > 1) move_ = tmove::None;
        break;
    case tmove::Special: {
        pressingSpecial_ = moveStep_ == 1;
        // Everything released for a frame, then the pair pressed together with the stick centred:
        // down for the first level, up for the third when the gauge is full.
        input.Shot = false;
        if (moveStep_ == 1) {
            input.Y = form.Gauge >= 3000 ? -1 : 1;
            // The kind tells which button is left out: 1 presses ray and blade, 2 shot and blade,
            // 3 shot and ray.
            input.Shot = specialKind_ != 1;
            input.Ray = specialKind_ != 2;
            input.Blade = specialKind_ != 3;
        }
        if (++moveStep_ > 1) {
            move_ = tmove::None;
            // The wait for the next special runs from the press: 150 frames with FreeGauge or 420
            // without, plus 0, 20 or 40 by variation.
            lastSpecialFrame_ = form.FrameCount;
            ++specials_;
        }
        break;
    }
    case tmove::Lasers:
        // The ray has to go from up to down. If it was held last frame, this call leaves it up and
        // the next one presses it; the step count limits the wait to one frame.
        if (moveStep_ == 0 && Hold(form, form.Buttons.ray)) {
            ++moveStep_;
            break;
        }
        input.Ray = true;
        move_ = tmove::None;
        break;
    case tmove::Swing:
        input.Shot = false;
        if (moveStep_ == 0 && Hold(form, form.Buttons.blade)) {
            ++moveStep_;
            break;
        }
        input.Blade = true;
        // The move lasts 15 calls: 15 with the blade down, or one release and 14 with it down.
        if (++moveStep_ > 14) move_ = tmove::None;
        break;
    }

    // No special by accident: a fresh shot with the ray, or the blade with another weapon.
    if (!pressingSpecial_ && !input.Reload) {
        // Specials and reloads are exempt above because they need several buttons at once.
        // Elsewhere the blade yields to the others, and a shot already held may go on beside the
        // ray.
        if (input.Blade && (input.Shot || input.Ray)) input.Blade = false;
        if (input.Ray && input.Shot && !Hold(form, form.Buttons.shot)) input.Shot = false;
    }
}

tpilotinput tdemopilot::Decide(const Tmainformstate& form) {
    Observe();
    tpilotinput input;

    // Where to be: the sight (SightDistance above the ship) on an enemy that still takes a lock,
    // else under the lowest enemy in the ship's plane, else low in the middle.
    const tplayer* ship = GetPlayer();
    // The remainder 0 to 4 becomes -2 to 2, so shift is -36, -18, 0, 18 or 36.
    const float shift = static_cast<float>(static_cast<int>(variation_ % 5) - 2) * 18.0f;
    goalX_ = 180.0f + shift;
    goalY_ = 400.0f - static_cast<float>(variation_ % 4) * 12.0f;
    if (ship && Enemies && form.LockOn) {
        const float sightY = ship->Y - static_cast<float>(ship->SightDistance);
        float bestLock = std::numeric_limits<float>::max(), bestShot = std::numeric_limits<float>::max();
        float lockX = 0, lockY = 0, shotX = 0, shotY = 0;
        const bool freeSlot = form.LockOn->LockCount() < tlockonsystem::kSlots && form.RayAmmo > 0;
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const auto* e = dynamic_cast<const tenemy*>(Enemies->Items(i));
            if (!e || e->State != tsprite::Alive || e->HitPoints <= 0 || !InField(*e) || !e->IsStarted()) continue;
            // An enemy is wanted until its locks cover its hit points: with two and a half times
            // kHitPointsPerLock it takes three locks.
            const bool takesLock = freeSlot && form.LockOn->CountOn(e->Serial) * tlockonsystem::kHitPointsPerLock < e->HitPoints;
            if (takesLock) {
                const float d = Distance(e->X, e->Y, ship->X, sightY);
                if (d < bestLock) {
                    bestLock = d;
                    lockX = e->X;
                    // The goal is for the ship, so it lies SightDistance below the enemy and the
                    // sight lands on it.
                    lockY = e->Y + static_cast<float>(ship->SightDistance);
                }
            }
            if (e->Z == 0.0f) {
                // Weighs sideways distance against height: an enemy 30 to the side and 100 above
                // the bottom scores 80 and beats one straight ahead at 200, which scores 100.
                const float d = std::fabs(e->X - ship->X) + (FieldHeight - e->Y) * 0.5f;
                if (d < bestShot) {
                    bestShot = d;
                    shotX = e->X;
                    shotY = e->Y + 150.0f;
                }
            }
        }
        // A lock goes before a plain shot; a value still at the maximum means that no such enemy
        // was found. Here shift moves the goal by at most 10.8, to stay near the target.
        if (bestLock < std::numeric_limits<float>::max()) {
            goalX_ = lockX + shift * 0.3f;
            goalY_ = lockY;
        } else if (bestShot < std::numeric_limits<float>::max()) {
            goalX_ = shotX + shift * 0.3f;
            goalY_ = shotY;
        }
        goalX_ = std::clamp(goalX_, 24.0f, static_cast<float>(FieldWidth) - 24.0f);
        goalY_ = std::clamp(goalY_, bestLock < std::numeric_limits<float>::max() ? 200.0f : 250.0f,
                            static_cast<float>(FieldHeight) - 30.0f);
        // Keep off the bodies in the ship's plane.
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const auto* e = dynamic_cast<const tenemy*>(Enemies->Items(i));
            if (!e || !e->CanTouchPlayer()) continue;
            // This only ever lowers the goal: a body within 90 of it has Y + 140 at least 50
            // further down, and the goal is already within the bottom limit. With the goal at 300
            // and a body at 250 straight above, it moves to 390. Later bodies are tested against
            // the moved goal.
            if (Distance(e->X, e->Y, goalX_, goalY_) < 90) goalY_ = std::min(static_cast<float>(FieldHeight) - 30.0f, e->Y + 140.0f);
        }
    }

    ChooseButtons(form, input);
    ChooseStick(input, pressingSpecial_);
    // This is the stick decided here, even when the caller plays another input in its place.
    lastX_ = input.X;
    lastY_ = input.Y;
    return input;
}

// The snapshots go too, so an After without a new Before counts nothing.
void tkilltally::Reset() {
    Kills = LaserKills = ScoredKills = 0;
    alive_.clear();
    lasers_.clear();
}

// Keeps serials instead of pointers, so that After can ask about sprites the frame has removed.
void tkilltally::Before() {
    alive_.clear();
    lasers_.clear();
    if (Enemies)
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const tsprite* e = Enemies->Items(i);
            if (e->State == tsprite::Alive || e->State == tsprite::Appearing) alive_.insert(e->Serial);
        }
    if (PlayerWeapons)
        for (std::int32_t i = 0; i < PlayerWeapons->Count(); ++i) {
            const auto* laser = dynamic_cast<const tlockonlaser*>(PlayerWeapons->Items(i));
            if (laser && laser->State == tsprite::Alive)
                lasers_[laser->Serial] = laser->TargetSerial;
        }
}

void tkilltally::After() {
    if (!Enemies) return;
    for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
        const tsprite* e = Enemies->Items(i);
        // An enemy already dying before the frame is not in alive_, so its death is counted once.
        if (e->State != tsprite::Dying || !alive_.count(e->Serial)) continue;
        ++Kills;
        if (e->ScoreValue > 0) ++ScoredKills;
        for (const auto& [laser, target] : lasers_) {
            if (target != e->Serial) continue;
            const tsprite* l = PlayerWeapons ? PlayerWeapons->FindSerial(laser) : nullptr;
            // A laser is spent when it has left the list or is no longer Alive. The break counts
            // one laser kill even if several lasers ended on the same enemy.
            if (!l || l->State != tsprite::Alive) {
                ++LaserKills;
                break;
            }
        }
    }
}
