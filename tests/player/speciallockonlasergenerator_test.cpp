/*
 * Drives the generator through its delay and its firing, and checks the lasers it adds to
 * PlayerWeapons, the enemies they aim at and the bullets it clears. The tests share the global
 * object lists, which the fixture makes afresh for each one. Some step the generator with Move,
 * others call Vanish directly to skip the delay. Reseeding the random stream and replaying it
 * shows how many draws an action took.
 */
#include "player/speciallockonlasergenerator.h"

#include "player/lockonlaserex.h"
#include "support/rand_mt_d5.h"
#include "tests/player/lockonkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using LaserGenerator = lockonkit::ListsFixture;

// An enemy bullet whose first Vanish appends another bullet, as a bursting mine does.
class tburstingbullet : public tsprite {
public:
    explicit tburstingbullet(bool bursts) : bursts_(bursts) {}
    // bursts_ is cleared before the new bullet is added, and that bullet is made with false, so a
    // burst adds one bullet and no chain follows.
    void Vanish() override {
        tsprite::Vanish();
        ++vanished;
        if (bursts_) {
            bursts_ = false;
            EnemyBullets->Add(Make<tburstingbullet>(false));
        }
    }
    int vanished = 0;

private:
    bool bursts_;
};

// Keeps list order, which the tests rely on to match laser n with its enemy.
std::vector<tlockonlaserex*> Lasers() {
    std::vector<tlockonlaserex*> out;
    for (std::int32_t i = 0; i < PlayerWeapons->Count(); ++i)
        if (auto* l = dynamic_cast<tlockonlaserex*>(PlayerWeapons->Items(i))) out.push_back(l);
    return out;
}

} // namespace

TEST_F(LaserGenerator, WaitsItsDelayThenFiresRoundTheEnemies) {
    lockonkit::SoundBank sounds({"oldray", "crash"});
    ASSERT_TRUE(sounds.Ready());
    std::vector<tenemy*> enemies;
    for (int i = 0; i < 5; ++i) {
        enemies.push_back(AddEnemy(100, 40.0f + 60 * i, 80.0f));
        // A different Z for each enemy (0, 0.5, 1 and so on) lets the check below tell whose depth
        // a laser took.
        enemies.back()->SetZ(0.5f * i);
    }
    // The third argument is the delay: with 3, two moves do nothing and the third fires.
    tsprite* g = Effects->Add(Make<tspeciallockonlasergenerator>(180, 400, 3, 1));
    EXPECT_EQ(g->State, tsprite::Dying);
    g->Move();
    g->Move();
    EXPECT_EQ(PlayerWeapons->Count(), 0);
    EXPECT_FALSE(sounds.Played("oldray"));
    // Seeded right before the firing move, so the stream position afterwards counts that move's
    // draws alone.
    Seed(99);
    g->Move();
    EXPECT_EQ(g->State, tsprite::Dead);
    EXPECT_TRUE(sounds.Played("oldray"));

    const std::vector<tlockonlaserex*> lasers = Lasers();
    ASSERT_EQ(lasers.size(), 16u);
    const std::int32_t multipliers[5] = {1, 2, 4, 8, 12};
    for (std::size_t n = 0; n < lasers.size(); ++n) {
        // Sixteen lasers go round five enemies: laser 7 aims at enemy 2 with multiplier 4, and
        // laser 15 is back at enemy 0 with multiplier 1.
        const std::size_t e = n % 5;
        SCOPED_TRACE(testing::Message() << "laser " << n);
        EXPECT_EQ(lasers[n]->TargetSerial, enemies[e]->Serial);
        EXPECT_EQ(lasers[n]->Multiplier, multipliers[e]);
        EXPECT_EQ(lasers[n]->Damage, 20);
        EXPECT_EQ(lasers[n]->SlotIndex, -1);
        EXPECT_EQ(lasers[n]->Z, enemies[e]->Z);
        EXPECT_EQ(lasers[n]->X, 180.0f);
        EXPECT_EQ(lasers[n]->Y, 400.0f);
        EXPECT_EQ(lasers[n]->DampedStart, 1);
    }
    // Each laser made its eight draws in turn: the stream matches sixteen constructions from the seed.
    const double after = Random();
    Seed(99);
    // Skips 128 numbers; the next must equal the one drawn after firing. One draw more or less per
    // laser would shift the stream.
    for (int n = 0; n < 16 * 8; ++n) Random();
    EXPECT_EQ(Random(), after);
}

TEST_F(LaserGenerator, MultipliersFollowThePlaceInTheList) {
    for (int i = 0; i < 30; ++i) AddEnemy(100);
    for (const std::int32_t kind : {2, 3}) {
        // Empties the list between rounds, so the count of 24 belongs to this kind alone.
        PlayerWeapons->FreeAll();
        Make<tspeciallockonlasergenerator>(0, 0, 1, kind)->Vanish();
        const std::vector<tlockonlaserex*> lasers = Lasers();
        ASSERT_EQ(lasers.size(), 24u);
        // With 30 enemies the 24 lasers take the first 24 in list order, one each. The multiplier
        // depends on that place and stays at 128 from index 12 on.
        const std::int32_t want[24] = {1, 2, 4, 8, 12, 16, 24, 32, 48, 64, 80, 96,
                                       128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
        for (int n = 0; n < 24; ++n) {
            EXPECT_EQ(lasers[n]->Multiplier, want[n]);
            EXPECT_EQ(lasers[n]->TargetSerial, Enemies->Items(n)->Serial);
        }
    }
    // Kind 4 fires nothing, though the 30 enemies are still there.
    PlayerWeapons->FreeAll();
    Make<tspeciallockonlasergenerator>(0, 0, 1, 4)->Vanish();
    EXPECT_EQ(PlayerWeapons->Count(), 0);
}

TEST_F(LaserGenerator, LevelThreeClearsEnemyBulletsEvenWithNoEnemies) {
    lockonkit::SoundBank sounds({"oldray"});
    ASSERT_TRUE(sounds.Ready());
    // The bursting bullet comes first, so the list grows from two to three while it is being
    // walked.
    auto* first = EnemyBullets->Add(Make<tburstingbullet>(true));
    auto* second = EnemyBullets->Add(Make<tburstingbullet>(false));
    second->State = tsprite::Dead; // already dead: vanished again all the same
    Seed(5);
    Make<tspeciallockonlasergenerator>(0, 0, 1, 3)->Vanish();
    ASSERT_EQ(EnemyBullets->Count(), 3);
    EXPECT_EQ(first->vanished, 1);
    EXPECT_EQ(second->vanished, 1);
    // The bullet the burst appended is not visited by the same walk, and stays.
    EXPECT_EQ(static_cast<tburstingbullet*>(EnemyBullets->Items(2))->vanished, 0);
    EXPECT_EQ(EnemyBullets->Items(2)->State, tsprite::Alive);
    for (std::int32_t i = 0; i < 2; ++i) EXPECT_EQ(EnemyBullets->Items(i)->State, tsprite::Dead);
    EXPECT_EQ(PlayerWeapons->Count(), 0);
    EXPECT_FALSE(sounds.Played("oldray"));
    // The first number after the action equals the first after a fresh seed, so with no enemies
    // the stream was not touched.
    const double next = Random();
    Seed(5);
    EXPECT_EQ(Random(), next); // no draw
}

// Level 2 still fires its 24 lasers, all at the one enemy, but the bullet stays alive.
TEST_F(LaserGenerator, LowerLevelsLeaveEnemyBulletsAlone) {
    auto* bullet = EnemyBullets->Add(Make<tburstingbullet>(false));
    AddEnemy(10);
    Make<tspeciallockonlasergenerator>(0, 0, 1, 2)->Vanish();
    EXPECT_EQ(bullet->vanished, 0);
    EXPECT_EQ(bullet->State, tsprite::Alive);
    EXPECT_EQ(PlayerWeapons->Count(), 24);
}
