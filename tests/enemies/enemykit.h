// Shared pieces of the enemy tests: the game stream read independently, the object lists and
// play-field globals as the game sets them, and a ship to aim at.
#pragma once
#include "player/player.h"
#include "sheets/bitmapcontroler.h"
#include "shell/mainformstate.h"
#include "sprites/spriteindices.h"
#include "sprites/spritelist.h"
#include "support/rand_mt.h"
#include "support/rand_mt_d5.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace enemykit {

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The words of the game stream from a seed, taken apart from the code under test; the stream is
// seeded again afterwards so that the code sees the same words.
class Stream {
public:
    Stream(std::int32_t seed, int count) {
        Seed(seed);
        for (int i = 0; i < count; ++i) words_.push_back(MTDrawWord());
        Seed(seed);
    }
    std::int32_t Int(std::int32_t n) { return RandomIntOfWord(words_.at(next_++), n); }
    float Single() { return RandomSingleOfWord(words_.at(next_++)); }
    void Skip(int n) { next_ += n; }
    int Taken() const { return next_; }
    // True when the code under test has taken exactly the words read so far (takes one word).
    bool InStep() const { return MTDrawWord() == words_.at(next_); }

private:
    std::vector<std::uint32_t> words_;
    int next_ = 0;
};

// A seed whose first word gives RandomInt(n) == value.
inline std::int32_t SeedWhereFirst(std::int32_t n, std::int32_t value) {
    for (std::int32_t s = 1; s < 100000; ++s) {
        Seed(s);
        if (RandomIntOfWord(MTDrawWord(), n) == value) return s;
    }
    return -1;
}

// One frame of a list as the game runs it: Move then Draw of every member, dead ones freed.
inline void Frame(tspritelist& list) { list.Pass(true); }

class EnemyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {FieldWidth, FieldHeight, FieldCentreX, FieldCentreY, WorldMapWidth, Level};
        FieldWidth = 360;
        FieldHeight = 480;
        FieldCentreX = 180;
        FieldCentreY = 240;
        WorldMapWidth = 480;
        Level = 0;
        ExplosionOffset = {0.0f, 0.0f};
        CreateObjectLists();
        Sprite106 = 4106;
        Sprite112 = 4112;
        Sprite141 = 4141;
        Sprite186 = 4186;
        Sprite252 = 4252;
    }
    void TearDown() override {
        FreeObjectLists();
        FieldWidth = saved_[0];
        FieldHeight = saved_[1];
        FieldCentreX = saved_[2];
        FieldCentreY = saved_[3];
        WorldMapWidth = saved_[4];
        Level = saved_[5];
        Sprite106 = Sprite112 = Sprite141 = Sprite186 = Sprite252 = -1;
    }

    // The ship, alive, at (x, y), as the first member of PlayerList.
    tplayer* AddPlayer(float x, float y) {
        auto p = Make<tplayer>(true, false, false);
        p->X = x;
        p->Y = y;
        p->State = tsprite::Alive;
        return PlayerList->Add(std::move(p));
    }

    template <class T>
    static std::vector<T*> Members(const tspritelist& list) {
        std::vector<T*> out;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            if (auto* p = dynamic_cast<T*>(list.Items(i))) out.push_back(p);
        return out;
    }

private:
    std::vector<std::int32_t> saved_;
};

} // namespace enemykit
