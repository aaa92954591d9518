// Shared pieces of the collision tests: fresh lists with a lock-on system, a form that counts the
// end of the game, and ships, enemies and weapons at given places with small square boxes.
#pragma once
#include "enemies/enemy.h"
#include "player/lockonsystem.h"
#include "player/player.h"
#include "shell/collisions.h"
#include "shell/mainformframe.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace collisionkit {

class tcollisionform : public Tmainformframe {
public:
    void EndGame() override { ++endGames; }
    void PlayerTests() override {
        Tmainformframe::PlayerTests();
        if (afterPlayerTests) afterPlayerTests();
    }
    int endGames = 0;
    std::function<void()> afterPlayerTests;
};

// Members of class T in a list.
template <class T>
std::vector<T*> MembersOf(const tspritelist& list) {
    std::vector<T*> out;
    for (std::int32_t i = 0; i < list.Count(); ++i)
        if (auto* s = dynamic_cast<T*>(list.Items(i))) out.push_back(s);
    return out;
}

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScreenWidth = 640;
        ScreenHeight = 480;
        WorldMapWidth = 480;
        FieldWidth = 360;
        FieldHeight = 480;
        FieldCentreX = 180;
        FieldCentreY = 240;
        Sprite112 = 112;
        Sprite120 = 120;
        Sprite109 = 109;
        Sprite187 = 187;
        Reset();
        Seed(1);
    }
    void TearDown() override {
        FreeObjectLists();
        mainform = nullptr;
        LastHitSerial = 0;
        for (std::int32_t* index : {&Sprite112, &Sprite120, &Sprite109, &Sprite187}) *index = -1;
    }
    // Fresh lists, form and locks.
    void Reset() {
        CreateObjectLists();
        // Empty lock slots hold serial 0 in places; no enemy of a test takes it.
        if (SerialCounter == 0) Make<tsprite>();
        form = std::make_unique<tcollisionform>();
        lock = std::make_unique<tlockonsystem>();
        form->LockOn = lock.get();
        mainform = form.get();
        LastHitSerial = 0;
    }

    // An alive ship without a sight of its own, at (x, y); the gauge back at 0.
    tplayer* AddShip(float x = 180.0f, float y = 300.0f) {
        tplayer* ship = PlayerList->Add(Make<tplayer>(true, false, false));
        ship->State = tsprite::Alive;
        ship->X = x;
        ship->Y = y;
        form->Gauge = 0;
        form->Player = ship;
        return ship;
    }
    // An alive enemy with a 16 x 16 box.
    template <class T = tenemy>
    T* AddEnemy(std::int32_t hitPoints = 100, float x = 180.0f, float y = 100.0f, float z = 0.0f) {
        T* e = Enemies->Add(Make<T>());
        e->HitPoints = hitPoints;
        e->X = x;
        e->Y = y;
        e->Z = z;
        e->HitBox = {-8, -8, 8, 8};
        e->State = tsprite::Alive;
        return e;
    }
    // A weapon in PlayerWeapons with an 8 x 8 box at (x, y).
    template <class T>
    T* AddWeapon(std::unique_ptr<T> w, float x = 180.0f, float y = 100.0f, std::int32_t damage = 10) {
        w->X = x;
        w->Y = y;
        w->HitBox = {-4, -4, 4, 4};
        w->Damage = damage;
        w->State = tsprite::Alive;
        return PlayerWeapons->Add(std::move(w));
    }
    // A bullet in EnemyBullets with an 8 x 8 box at (x, y).
    template <class T = tsprite>
    T* AddBullet(std::unique_ptr<T> b, float x, float y) {
        b->X = x;
        b->Y = y;
        b->HitBox = {-4, -4, 4, 4};
        return EnemyBullets->Add(std::move(b));
    }

    std::unique_ptr<tcollisionform> form;
    std::unique_ptr<tlockonsystem> lock;
};

} // namespace collisionkit
