/*
 * Resolves the hits of one frame and applies their results at once: damage, knock-back, score,
 * gauge, effects and deaths. WeaponTests first lets a weapon act on enemy bullets, then walks
 * Enemies and passes a hit through the sight or blade step, KnockBack and ScoreHit in that order.
 * PlayerTests compares the ship's two boxes with enemies and bullets, and hands a fatal overlap to
 * KillPlayer. The steps share the form's counters and the global sprite lists, which they change
 * while walking them, so the loops keep checking the current count. Damage must be taken off
 * first, because the later steps read HitPoints to tell a kill from a hit.
 */
#include "shell/collisions.h"

#include "display/geometry.h"
#include "display/s_mathpack.h"
#include "enemies/enemy.h"
#include "enemies/enemyshot.h"
#include "enemies/spreadbombshot.h"
#include "player/bladewave.h"
#include "player/lockedmarker.h"
#include "player/lockonlaser.h"
#include "player/lockonsite.h"
#include "player/lockonsquare.h"
#include "player/lockonsystem.h"
#include "player/magazine.h"
#include "player/player.h"
#include "player/playergenerator.h"
#include "player/playerinvisibleshot.h"
#include "player/playershot.h"
#include "player/shoteraser.h"
#include "player/spear.h"
#include "player/spreadbomb.h"
#include "player/sword.h"
#include "shell/mainformframe.h"
#include "sound_input/sonveldriver.h"
#include "sprites/digitalnumber.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/lightparticle.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave.h"
#include "sprites/shockwave2d.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "sprites/triangleparticle.h"
#include "sprites/triangleparticle3d.h"
#include "support/numeric.h"
#include "support/rand_mt_d5.h"

#include <cmath>
#include <string>

namespace {


// Score and gauge add as 32-bit integers that wrap.
std::int32_t Add32(std::int32_t a, std::int64_t b) {
    // Unsigned addition makes the wrap well defined: 2147483647 plus 1 gives -2147483648. Hit
    // points go through here too, with a negative b as damage.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

void Play(const char* key) {
    if (SoundDriver) SoundDriver->PlaySE(key);
}

bool Overlap(const tsprite& a, const tsprite& b) {
    TRect ra, rb;
    a.GetHitBox(ra);
    b.GetHitBox(rb);
    return RectsOverlap(ra, rb);
}

template <class T>
bool Is(const tsprite& s) {
    // The cast also accepts classes derived from T.
    return dynamic_cast<const T*>(&s) != nullptr;
}

bool IsBladeBox(const tsprite& s) { return Is<tplayerinvisibleshot>(s); }

// Whether weapon s reaches enemy e by its depth, or by its target for spears and lasers.
bool Reaches(const tsprite& s, const tsprite& e) {
    // The first matching line decides. At Z 0.3 a player shot and a blade box miss while a spread
    // bomb reaches; a shot needs Z to be exactly 0. Spears and lasers ignore depth and pass
    // through whatever is not their target.
    const ext z = std::fabs(static_cast<ext>(e.Z));
    if (Is<tplayershot>(s)) return e.Z == 0.0f;
    if (IsBladeBox(s)) return z < 0.2L;
    if (const auto* spear = dynamic_cast<const tspear*>(&s)) return spear->TargetSerial == e.Serial;
    if (const auto* laser = dynamic_cast<const tlockonlaser*>(&s)) return laser->TargetSerial == e.Serial;
    if (Is<tlockonsite>(s)) return true;
    return z < 0.5L; // shot erasers, spread bombs and every other weapon
}

bool IsSmallFry(const tsprite& e) {
    const auto* enemy = dynamic_cast<const tenemy*>(&e);
    return enemy && enemy->SmallFry;
}

// A vector of the up direction of length len, turned by angle (1024 to the turn).
TFloatPoint TurnedUp(std::int32_t len, std::int32_t angle) {
    // An angle of 256 is a quarter turn and 512 points the vector down.
    return RotateVector1024(SetVectorLength(UpVector, static_cast<float>(len)), static_cast<std::int16_t>(angle));
}

// 1. Enemy bullets under a cancelling weapon.
void CancelBullets(tsprite& s, const tplayer* ship) {
    const bool bomb = Is<tspreadbomb>(s);
    // A bomb or an eraser cancels even without a ship; a blade box needs a ship whose PowerTimer
    // is running.
    const bool cancels = bomb || Is<tshoteraser>(s) || (IsBladeBox(s) && ship && ship->PowerTimer != 0);
    if (!cancels) return;
    std::int32_t i = 0;
    while (i < EnemyBullets->Count()) {
        tsprite* b = EnemyBullets->Items(i);
        if (!IsBladeBox(*b) && Overlap(s, *b)) {
            if (bomb) {
                // A bomb removes the bullet at once, without sound or splinters; the other weapons
                // go through Kill.
                EnemyBullets->FreeAndDelete(i);
            } else {
                Play("crash");
                for (int k = 0; k < 8; ++k) {
                    // Each draw has its own statement because C++ leaves the evaluation order of
                    // arguments open. A replay starts from the game's seed, so the draws must come
                    // in the same order each time. The turn here stays within an eighth of a turn
                    // either way.
                    const std::int32_t turn = RandomInt(256) - 128;
                    const std::int32_t w = RandomInt(8) + 8;
                    const std::int32_t h = RandomInt(8) + 8;
                    Effects->Add(Make<ttriangleparticle>(s.RoundX(), s.RoundY(), w, h,
                                                         RotateVector1024(b->Velocity, static_cast<std::int16_t>(turn)),
                                                         64));
                }
                b->Kill();
            }
        }
        ++i;
    }
}

// 2. Spread-bomb shots under a blade box.
void BladeOnSpreadBombShots(tsprite& s, const tplayer* ship) {
    // Unlike the general cancel above, this needs a ship but no running PowerTimer.
    if (!ship || !IsBladeBox(s)) return;
    for (std::int32_t i = 0; i < EnemyBullets->Count(); ++i) {
        tsprite* b = EnemyBullets->Items(i);
        if (Is<tspreadbombshot>(*b) && Overlap(s, *b)) {
            b->HitPoints = 0;
            Play("bomb");
            b->Kill();
        }
    }
}

// The blade's wear by one hit: it breaks when the maximum is just above 60.
void WearBlade(Tmainformframe& form, tsprite& s, tplayer& p) {
    if (p.PowerTimer != 0) return;
    // The window is as wide as one step of wear, 0.75, so a falling maximum lands in it once. From
    // 61.5 a hit leaves 60.75; the next hit breaks the blade and leaves 60.0, which is outside the
    // window, so later hits wear the blade without breaking it again.
    if (60.0f < p.BladeGaugeMax && p.BladeGaugeMax <= 60.75f) {
        const std::int32_t x = p.RoundX(), y = p.RoundY();
        const float r = RandomSingle();
        auto magazine = Make<tmagazine>(x, y, TFloatPoint{-4.0f, Single(r * 16.0L - 8.0L)}, FloatColor(1, 0, 1, 0));
        magazine->Kind = tmagazine::BrokenBlade;
        Effects->Add(std::move(magazine));
        Effects->Add(Make<tshockwave2d>(x, y, ZeroVector, 24, 1024, Sprite187));
        for (int k = 0; k < 32; ++k) {
            const float speed = RandomSingle();
            const std::int32_t turn = RandomInt(256) - 128;
            const TFloatPoint v{Single(-4.0L - static_cast<ext>(speed) * 4.0L), 0.0f};
            Effects->Add(Make<tpointparticle>(x, y, RotateVector1024(v, static_cast<std::int16_t>(turn)), 128));
        }
        Effects->Add(tfullscreenfilter::CreateFadeOut(0x77FF0000u, 20));
        form.Shake = 8;
        // StartGame clears this flag for the next game.
        form.SwordBroken = 1;
        Play("swordbreak");
        s.Kill();
    }
    p.BladeGaugeMax = Single(static_cast<ext>(p.BladeGaugeMax) - 0.75L);
}

// 3.5.3 A blade box hits enemy e.
void BladeHit(Tmainformframe& form, tsprite& s, tsprite& e, tplayer& p) {
    Play(form.BladeCharged ? "blade1" : "blade0");
    for (int k = 0; k < 4; ++k) {
        const std::int32_t len = RandomInt(4) + 2;
        const std::int32_t a = RandomInt(1024);
        const TFloatPoint v = TurnedUp(len, a);
        const float speed = Single(static_cast<ext>(RandomSingle()) * 0.2L);
        // The depth part equals the length of v, so the splinter leaves at 45 degrees to the
        // screen plane; SetVector3Length then keeps that direction and replaces the length with
        // the small random speed.
        TVec3 w = SetVector3Length(Vec3(v.X, -v.Y, VectorLength(v)), speed);
        const std::int32_t turn = RandomInt(1024) - 512;
        w = RotateZ4096(w, static_cast<std::int16_t>(turn));
        Effects->Add(Make<ttriangleparticle3d>(w, s.X, s.Y, 0.0f, 0.05f, 240));
    }
    for (int k = 0; k < 4; ++k) {
        const std::int32_t len = RandomInt(4) + 2;
        const std::int32_t a = RandomInt(1024);
        const TFloatPoint v = TurnedUp(len, a);
        const std::int32_t w = RandomInt(32) + 32;
        const std::int32_t h = RandomInt(32) + 32;
        Effects->Add(Make<tlightparticle>(s.RoundX(), s.RoundY(), w, h, v, 64, Sprite112));
    }
    // The damage is already off: a killed enemy is thrown with a fixed length of 7 along the
    // blade's motion, a surviving one with the blade's own velocity.
    if (e.HitPoints <= 0)
        e.Push(SetVectorLength(s.Velocity, 7.0f), 0.015f);
    else
        e.Push(s.Velocity, 0.015f);
    if (p.PowerTimer <= 0) p.AddBladeGauge(IsSmallFry(e) ? -4 : -16);
    // Boxes with the same GroupId share one wave: another is added only when Effects holds none of
    // that group.
    bool waveShown = false;
    for (std::int32_t i = 0; i < Effects->Count() && !waveShown; ++i) {
        const tsprite* m = Effects->Items(i);
        waveShown = Is<tbladewave>(*m) && m->GroupId == s.GroupId;
    }
    if (!waveShown) {
        auto wave = Make<tbladewave>(s.RoundX(), s.RoundY());
        wave->GroupId = s.GroupId;
        Effects->Add(std::move(wave));
    }
    WearBlade(form, s, p);
}

// WeaponTests acts only on NextEnemy, which sends the sight on to the next enemy; after Locked or
// Proceed its search ends with this one.
enum class tsightresult { Locked, NextEnemy, Proceed };

// 3.5.2 The sight over enemy e.
tsightresult SightLock(Tmainformframe& form, tsprite& e, const tplayer& p) {
    tlockonsystem* lock = form.LockOn;
    if (lock && lock->IsLocked(e.Serial)) {
        // LastLockFrame belongs to the latest lock on any enemy. After a lock at frame 100, an
        // enemy already locked is passed over in frames 100 to 114 and may be tried again from
        // 115. A negative difference does not hold the sight back.
        const std::int64_t since = static_cast<std::int64_t>(form.FrameCount) - form.LastLockFrame;
        if (since >= 0 && since < 15) return tsightresult::NextEnemy;
    }
    // Enemy shots never take a lock slot, but they still count as what the sight has hit.
    if (Is<tenemyshot>(e)) return tsightresult::Proceed;
    if (p.State == 4) return tsightresult::NextEnemy;
    if (!lock || lock->TryLock(e.Serial) == -1) return tsightresult::NextEnemy;
    Play("lockon");
    // Asked after TryLock, so the lock just taken is counted.
    if (lock->FullAndUnfired()) Play("8lock");
    form.LastLockFrame = form.FrameCount;
    Effects->Add(Make<tlockedmarker>(e.Serial));
    Effects->Add(Make<tlockonsquare>(e.Serial));
    return tsightresult::Locked;
}

// 6. Knock-back by spread bombs, spears and lasers; the laser gives its lock slot back.
void KnockBack(Tmainformframe& form, tsprite& s, tsprite& e) {
    if (Is<tspreadbomb>(s)) {
        const float fx = Single(static_cast<ext>(RandomSingle()) * 0.8L);
        const float fy = Single(static_cast<ext>(RandomSingle()) * 0.8L);
        // The push leads away from the bomb on each axis; where the rounded positions are equal it
        // goes towards the negative side.
        e.Push({s.RoundX() < e.RoundX() ? fx : -fx, s.RoundY() < e.RoundY() ? fy : -fy}, 0.025f);
    } else if (Is<tspear>(s)) {
        e.Impulse = {Single(static_cast<ext>(e.Impulse.X) + s.Velocity.X),
                     Single(static_cast<ext>(e.Impulse.Y) + s.Velocity.Y)};
    } else if (auto* laser = dynamic_cast<tlockonlaser*>(&s)) {
        // Only a laser that brings the enemy to 0 or below pushes it, but the slot is given back
        // after a hit that it survives as well.
        if (e.HitPoints <= 0) {
            const TFloatPoint push = SetVectorLength(s.Velocity, 3.0f);
            e.Impulse = {Single(static_cast<ext>(e.Impulse.X) + push.X), Single(static_cast<ext>(e.Impulse.Y) + push.Y)};
        }
        if (form.LockOn) form.LockOn->ReleaseSlot(laser->SlotIndex);
    }
}

// 7. Gauge, score and kill counts of a hit.
void ScoreHit(Tmainformframe& form, tsprite& s, tsprite& e, const tplayer& p) {
    const bool smallFry = IsSmallFry(e);
    const bool blade = IsBladeBox(s);
    auto* laser = dynamic_cast<tlockonlaser*>(&s);
    // This gauge is paid per hit, whether or not the enemy dies. A blade without power that kills
    // a larger enemy earns 10 here and 20 more below, 30 in all.
    if (!smallFry) {
        if (laser)
            form.Gauge = Add32(form.Gauge, 20);
        else if (blade)
            form.Gauge = Add32(form.Gauge, p.PowerTimer > 0 ? 0 : 10);
        else
            form.Gauge = Add32(form.Gauge, 1);
    }
    if (e.HitPoints > 0) return;
    // Only small fry killed by a laser earn the multiplier. A value of 100 at multiplier 8 gives
    // 800 points and 15 gauge; a value of 600 is held to multiplier 2 and gives 1200 points and 5
    // gauge. Larger enemies pay their plain value.
    if (laser && smallFry) {
        std::int32_t m = laser->Multiplier;
        if (e.ScoreValue > 500) {
            m = 2;
            laser->Multiplier = 2;
        }
        // The product is taken in 64 bits and wraps only when it is added to the score.
        const std::int64_t points = static_cast<std::int64_t>(e.ScoreValue) * m;
        if (e.ScoreValue > 0) {
            const TPoint at = laser->Trail[0];
            Effects->Add(Make<tdigitalnumber>(at.X, at.Y, SetVectorLength(s.Velocity, 1.0f), Sprite120, 192,
                                              static_cast<std::int32_t>(points)));
        }
        form.Score = Add32(form.Score, points);
        form.Gauge = Add32(form.Gauge, static_cast<std::int64_t>(LaserKillGauge(m)));
        if (e.ScoreValue > 0) ++form.LaserKills;
    } else {
        form.Score = Add32(form.Score, e.ScoreValue);
    }
    // Enemies worth nothing are killed without entering the kill counts.
    if (e.ScoreValue > 0) ++form.Kills;
    if (blade && p.PowerTimer <= 0) form.Gauge = Add32(form.Gauge, 20);
    e.Kill();
}

// The ship's hit box and body, which stay the same through one frame's tests.
struct tshipboxes {
    TRect hit, body;
};

// True when the graze or hit of the ship against object o ended the tests.
bool TouchShip(Tmainformframe& form, tplayer& ship, const tshipboxes& boxes, const tsprite& o) {
    TRect box;
    o.GetHitBox(box);
    // The hit box is tested first, so an object that overlaps both boxes kills and does not graze.
    if (RectsOverlap(boxes.hit, box)) {
        KillPlayer(form);
        // KillPlayer has freed the ship, so the caller must stop here and not use its pointer
        // again.
        return true;
    }
    if (RectsOverlap(boxes.body, box)) {
        const std::int32_t x = ship.RoundX(), y = ship.RoundY();
        for (int k = 0; k < 4; ++k) {
            const std::int32_t speed = RandomInt(8) + 4;
            const std::int32_t turn = RandomInt(32) - 16;
            const TFloatPoint v =
                RotateVector1024({0.0f, static_cast<float>(speed)}, static_cast<std::int16_t>(turn));
            LowEffects->Add(Make<tpointparticle>(x, y, v, 128));
        }
        // Only scene 10 pays for a graze. The result stays false, so two bullets grazing in one
        // frame earn 20.
        if (form.Scene == 10) form.Score = Add32(form.Score, 10);
    }
    return false;
}

} // namespace

// Multiplier 8 passes through 8, 4 and 2 and gives 15; 5 passes through 5 and 2 and gives 10.
// Values below 2, negative ones included, give 0.
std::int32_t LaserKillGauge(std::int32_t multiplier) {
    std::int32_t n = 0;
    for (std::int32_t m = multiplier; m >= 2; m /= 2) ++n;
    return 5 * n;
}

void WeaponTests(Tmainformframe& form, tsprite& s) {
    tplayer* ship = GetPlayer();
    const bool sight = Is<tlockonsite>(s);
    if (sight && (!ship || ship->Unarmed)) return;

    CancelBullets(s, ship);
    BladeOnSpreadBombShots(s, ship);

    // The count is fixed here so that enemies appended by a hit are not tested in this call; the
    // second condition covers a list that has become shorter.
    const std::int32_t count = Enemies->Count();
    for (std::int32_t i = 0; i < count && i < Enemies->Count(); ++i) {
        tsprite& e = *Enemies->Items(i);
        if (e.State != tsprite::Alive || !Overlap(s, e)) continue;
        // Noted on overlap alone, so an enemy that is invulnerable, not yet started or out of the
        // weapon's reach is recorded too.
        if (!sight) LastHitSerial = e.Serial;
        if (!e.IsStarted() || e.Invulnerable != 0) continue;
        if (!Reaches(s, e)) continue;
        // Without a ship a weapon does no damage and scores nothing, but it still knocks the enemy
        // back and is used up.
        if (ship) {
            // A powered blade scales its damage: 10 with a factor of 1.5 takes 15 hit points.
            if (IsBladeBox(s) && ship->PowerTimer > 0)
                e.HitPoints = Add32(e.HitPoints, -static_cast<std::int64_t>(
                                                     Round(static_cast<ext>(s.Damage) * form.PowerBladeFactor)));
            else
                e.HitPoints = Add32(e.HitPoints, -static_cast<std::int64_t>(s.Damage));
            if (sight && SightLock(form, e, *ship) == tsightresult::NextEnemy) continue;
            if (IsBladeBox(s)) BladeHit(form, s, e, *ship);
        }
        KnockBack(form, s, e);
        if (ship) ScoreHit(form, s, e, *ship);
        // A weapon with Invulnerable set outlives its hit and can strike again in a later frame.
        if (s.Invulnerable == 0) s.Kill();
        // One call hits at most one enemy, the first in list order that passes the checks.
        return;
    }
}

void PlayerTests(Tmainformframe& form) {
    tplayer* ship = GetPlayer();
    if (!ship || ship->State != tsprite::Alive) return;
    // With PowerTimer running and the stick held up, the ship can neither be hit nor graze.
    if (ship->PowerTimer > 0 && form.Stick.Y < 0) return;
    tshipboxes boxes;
    ship->GetHitBox(boxes.hit);
    ship->GetScreenBox(boxes.body);
    const std::int32_t enemies = Enemies->Count();
    for (std::int32_t i = 0; i < enemies && i < Enemies->Count(); ++i) {
        // Members of Enemies that are not tenemy give null here and cannot touch the ship.
        const auto* e = dynamic_cast<const tenemy*>(Enemies->Items(i));
        if (e && e->CanTouchPlayer() && TouchShip(form, *ship, boxes, *e)) return;
    }
    const std::int32_t bullets = EnemyBullets->Count();
    for (std::int32_t i = 0; i < bullets && i < EnemyBullets->Count(); ++i)
        if (TouchShip(form, *ship, boxes, *EnemyBullets->Items(i))) return;
}

void KillPlayer(Tmainformframe& form) {
    tplayer* ship = GetPlayer();
    // A call without a ship costs no life.
    if (!ship) return;
    if (form.LockOn) form.LockOn->ReleaseAll();
    form.RemoveLockedMarkers();
    Play("dead");
    // The position is read now because the ship may be gone after EndGame.
    const std::int32_t x = ship->RoundX(), y = ship->RoundY();
    for (int k = 0; k < 32; ++k) {
        const float r = RandomSingle();
        const float speed = Single(static_cast<ext>(r) * 6.0L + 6.0L);
        const std::int32_t a = RandomInt(1024);
        const TFloatPoint v = SetVectorLength(RotateVector1024(UpVector, static_cast<std::int16_t>(a)), speed);
        Effects->Add(Make<tlightparticle>(x, y, 64, 64, v, 64, Sprite112));
    }
    Effects->Add(Make<tshockwave>(x, y, ZeroVector, 24, 768, ZeroVector, Sprite109));
    if (form.Lives > 0) {
        --form.Lives;
        Effects->Add(Make<tplayergenerator>(form.BladeOnly != 0, false, form.Scene == 10));
    } else {
        // The last loss takes Lives to -1, which CreditStep tells apart from a last ship still in
        // play at 0. A game that starts with 2 therefore has three ships.
        --form.Lives;
        if (SoundDriver) {
            SoundDriver->FadeOutBGM();
            SoundDriver->FadeOutAmbient();
        }
        form.EndGame();
    }
    form.RemoveSwords();
    form.RemoveSights();
    // EndGame may already have emptied PlayerList.
    const std::int32_t index = PlayerList->IndexOf(ship);
    // IndexOf only looks for the pointer's value; when EndGame has already freed the ship the
    // index is negative and nothing is freed twice.
    if (index >= 0) PlayerList->FreeAndDelete(index);
    form.Player = nullptr;
}
