/*
 * Checks how a sprite list walks its members while they are killed, inserted, appended or taken
 * out mid-walk. Probe sprites log each move, draw and destruction into one shared event log, and a
 * probe's move can run an action that changes the list it is being walked in. The tests then
 * compare the log with the exact expected order, so a change in the walk's index handling shows up
 * as a different sequence. The last two tests cover the global object lists: the order in which
 * they are freed, and their creation and release by the sheet manager.
 */
#include "sprites/spritelist.h"

#include "sheets/bitmapcontroler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by every probe. Destructors write here too, so a test clears it just before the step
// whose entries it compares.
std::vector<std::string> events;

// Logs its Move, Draw and destruction under its name; Move may run an action once.
class tprobe : public tsprite {
public:
    explicit tprobe(std::string name) : name_(std::move(name)) {
        // Position 100, 100 lies inside the 360-wide field that the fixture sets.
        X = 100;
        Y = 100;
    }
    ~tprobe() override { events.push_back(name_ + "~"); }
    void Move() override {
        tsprite::Move();
        events.push_back(name_ + ".M");
        if (onMove) {
            // The action is moved out and the member cleared before it runs, so a probe moved
            // twice in one pass acts once. The explicit nullptr is needed because a moved-from
            // std::function is left in an unspecified state.
            auto action = std::move(onMove);
            onMove = nullptr;
            action(*this);
        }
    }
    void Draw() override { events.push_back(name_ + ".D"); }

    std::function<void(tprobe&)> onMove;

private:
    std::string name_;
};

class tmarker : public tprobe {
public:
    using tprobe::tprobe;
};

// Derives from tmarker, so a dynamic_cast to tmarker matches it too; the extraction and rule tests
// rely on that.
class tspecialmarker : public tmarker {
public:
    using tmarker::tmarker;
};

std::unique_ptr<tprobe> Probe(const std::string& name) { return Make<tprobe>(name); }

using Events = std::vector<std::string>;

class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        // FieldWidth is a global, so the old value is kept and put back in TearDown, or later
        // tests would see 360.
        saved_ = FieldWidth;
        FieldWidth = 360;
    }
    void TearDown() override { FieldWidth = saved_; }

private:
    std::int32_t saved_ = 0;
};

TEST_F(ListTest, DeadMembersAreFreedAndTheWalkStaysAtTheirIndex) {
    tspritelist list;
    list.Add(Probe("a"))->State = tsprite::Dead;
    list.Add(Probe("b"))->State = tsprite::Dead;
    list.Add(Probe("c"));
    list.Add(Probe("d"))->State = tsprite::Dying;
    // Dying is not Dead: d must still get its move and its draw in the pass below.
    list.Items(3)->DieTime = list.Items(3)->DieCount = 9;
    // a is freed at index 0, b slides into 0 and is freed there, then c arrives at 0 and is moved.
    // Stepping on after a free would skip b.
    list.Pass(true);
    EXPECT_EQ(events, (Events{"a~", "b~", "c.M", "c.D", "d.M", "d.D"}));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(ListTest, MemberThatDiesInItsMoveIsDrawnAndFreedOnTheNextPass) {
    tspritelist list;
    list.Add(Probe("a"))->onMove = [](tprobe& s) { s.Kill(); };
    list.Add(Probe("b"));
    // The check for Dead comes before the move, so a, killed inside its move, is still drawn now
    // and freed only when the next walk reaches it.
    list.Pass(true);
    EXPECT_EQ(events, (Events{"a.M", "a.D", "b.M", "b.D"}));
    events.clear();
    list.Pass(true);
    EXPECT_EQ(events, (Events{"a~", "b.M", "b.D"}));
}

TEST_F(ListTest, FrontInsertMakesTheInserterComeRoundTwice) {
    tspritelist list;
    list.Add(Probe("a"));
    // tile acts at index 1, and the insert pushes it to 2. The walk steps on to 2 and meets tile
    // again, then c at 3, while next at index 0 is already behind it. An action that stayed set
    // would insert on every visit and the pass would not end.
    list.Add(Probe("tile"))->onMove = [&list](tprobe&) { list.Insert(0, Probe("next")); };
    list.Add(Probe("c"));
    list.Pass(true);
    EXPECT_EQ(events, (Events{"a.M", "a.D", "tile.M", "tile.D", "tile.M", "tile.D", "c.M", "c.D"}));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf(list.Items(0)), 0);
    events.clear();
    list.Pass(true);
    EXPECT_EQ(events, (Events{"next.M", "next.D", "a.M", "a.D", "tile.M", "tile.D", "c.M", "c.D"}));
    EXPECT_EQ(list.Items(0)->Age, 1); // the successor's first Move came in the second frame
    EXPECT_EQ(list.Items(2)->Age, 3); // the tile moved twice in the first
}

TEST_F(ListTest, AppendedMembersAreReachedInTheSamePass) {
    tspritelist list;
    // Each link appends the next one until there are four, as a background chain fills the field.
    std::function<void(tprobe&)> grow = [&](tprobe&) {
        // The walk must read the count afresh at each step to reach the new links. link3 finds
        // four members and adds nothing, which ends the chain.
        if (list.Count() < 4) {
            auto next = Probe("link" + std::to_string(list.Count()));
            next->onMove = grow;
            list.Add(std::move(next));
        }
    };
    list.Add(Probe("link0"))->onMove = grow;
    list.Pass(true);
    EXPECT_EQ(events, (Events{"link0.M", "link0.D", "link1.M", "link1.D", "link2.M", "link2.D", "link3.M",
                              "link3.D"}));
}

TEST_F(ListTest, VanishEachVisitsTheMembersPresentAtItsStartWhateverTheirState) {
    class tbursting : public tsprite {
    public:
        tbursting(tspritelist& list, bool bursts) : list_(list), bursts_(bursts) {}
        void Vanish() override {
            tsprite::Vanish();
            ++vanished;
            // The appended sprite would burst as well, so a walk that followed the growing list
            // would never finish.
            if (bursts_) list_.Add(Make<tbursting>(list_, true)); // as a mine's fan does
        }
        int vanished = 0;

    private:
        tspritelist& list_;
        bool bursts_;
    };
    tspritelist list;
    auto* mine = list.Add(Make<tbursting>(list, true));
    auto* dead = list.Add(Make<tbursting>(list, false));
    // Marked Dead to show that VanishEach, unlike Pass, neither skips nor frees such a member.
    dead->State = tsprite::Dead;
    auto* shot = list.Add(Make<tbursting>(list, true));
    list.VanishEach();
    EXPECT_EQ(mine->vanished, 1);
    EXPECT_EQ(dead->vanished, 1);
    EXPECT_EQ(shot->vanished, 1);
    // Each burst appended one member; neither was visited, and both stay.
    ASSERT_EQ(list.Count(), 5);
    // Three members at the start plus one burst each from mine and shot make five, so the new ones
    // sit at indexes 3 and 4.
    for (std::int32_t i = 3; i < 5; ++i) {
        EXPECT_EQ(static_cast<tbursting*>(list.Items(i))->vanished, 0);
        EXPECT_EQ(list.Items(i)->State, tsprite::Alive);
    }
}

TEST_F(ListTest, FrozenPassDrawsWithoutMovingAndStillFreesTheDead) {
    tspritelist list;
    list.Add(Probe("a"));
    list.Add(Probe("b"))->State = tsprite::Dead;
    list.Add(Probe("c"));
    list.Pass(false);
    EXPECT_EQ(events, (Events{"a.D", "b~", "c.D"}));
}

TEST_F(ListTest, PassMovesOnlyWhatTheRuleAllowsAndCanEndEarly) {
    tspritelist list;
    list.Add(Probe("a"));
    list.Add(Make<tmarker>("m"));
    list.Add(Make<tspecialmarker>("stop"));
    list.Add(Probe("after"));
    // The first rule picks who moves; the second ends the pass after the matching member has had
    // its move and draw. a is therefore drawn only, and after is not reached at all.
    list.Pass([](tsprite& s) { return dynamic_cast<tmarker*>(&s) != nullptr; },
              [](tsprite& s) { return dynamic_cast<tspecialmarker*>(&s) != nullptr; });
    EXPECT_EQ(events, (Events{"a.D", "m.M", "m.D", "stop.M", "stop.D"}));
}

TEST_F(ListTest, TakenOutMembersAreNeitherMovedNorDrawnAndAreFreedWithTheList) {
    events.clear();
    {
        tspritelist list;
        // Runs while the walk is at index 0, so the three markers vanish from in front of it and b
        // slides to index 1, where it is reached as usual.
        list.Add(Probe("a"))->onMove = [&list](tprobe&) { list.ExtractAll<tmarker>(); };
        list.Add(Make<tmarker>("m1"));
        list.Add(Make<tspecialmarker>("m2"));
        list.Add(Probe("b"));
        list.Add(Make<tmarker>("m3"));
        list.Pass(true);
        EXPECT_EQ(events, (Events{"a.M", "a.D", "b.M", "b.D"}));
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.TakenOutCount(), 3);
        // A further pass must not free the taken-out members. Its own entries are cleared, leaving
        // only what the list's destruction logs.
        list.Pass(true);
        events.clear();
    }
    // Members still in the list go first, then the taken-out ones in the order they were
    // extracted.
    EXPECT_EQ(events, (Events{"a~", "b~", "m1~", "m2~", "m3~"}));
}

TEST_F(ListTest, MemberTakenOutDuringItsOwnMoveIsStillDrawnThenLeftAlone) {
    tspritelist list;
    list.Add(Probe("a"));
    // self leaves index 1 and c slides into it, but the walk goes on to 2, which is past the end.
    list.Add(Probe("self"))->onMove = [&list](tprobe& s) { list.Extract(list.IndexOf(&s)); };
    list.Add(Probe("c"));
    list.Pass(true);
    // The walk holds the member itself: it is drawn, and the next member is skipped this once,
    // as with any removal in front of the walk.
    EXPECT_EQ(events, (Events{"a.M", "a.D", "self.M", "self.D"}));
    events.clear();
    list.Pass(true);
    EXPECT_EQ(events, (Events{"a.M", "a.D", "c.M", "c.D"}));
    events.clear();
    list.ReleaseTakenOut();
    EXPECT_EQ(events, (Events{"self~"}));
    EXPECT_EQ(list.TakenOutCount(), 0);
}

TEST_F(ListTest, ExtractAllTakesAdjacentMembersAndDescendants) {
    tspritelist list;
    list.Add(Make<tmarker>("m1"));
    list.Add(Make<tspecialmarker>("m2"));
    list.Add(Probe("a"));
    list.Add(Make<tmarker>("m3"));
    list.Add(Make<tmarker>("m4"));
    list.Add(Probe("b"));
    // m1 and m2 are neighbours, as are m3 and m4: a loop that stepped on after each removal would
    // miss the second of each pair.
    EXPECT_EQ(list.ExtractAll<tmarker>(), 4);
    ASSERT_EQ(list.Count(), 2);
    list.Pass(false);
    EXPECT_EQ(events, (Events{"a.D", "b.D"}));
    // m2 is already taken out, and only current members are searched, so nothing is found.
    EXPECT_EQ(list.ExtractAll<tspecialmarker>(), 0);
}

TEST_F(ListTest, IndexAccessInsertAndLookups) {
    tspritelist list;
    tsprite* a = list.Add(Probe("a"));
    tsprite* b = list.Add(Probe("b"));
    tsprite* c = list.Insert(1, Probe("c"));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], c);
    EXPECT_EQ(list[2], b);
    EXPECT_EQ(list.IndexOf(b), 2);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.FindSerial(c->Serial), c);
    c->State = tsprite::Dead; // any state
    EXPECT_EQ(list.FindSerial(c->Serial), c);
    EXPECT_EQ(list.FindSerial(-7), nullptr);
    EXPECT_THROW(list.Items(3), std::out_of_range);
    // With three members, index 3 is a valid insert position, meaning append, and 4 is the first
    // one refused.
    EXPECT_THROW(list.Insert(4, Probe("x")), std::out_of_range);
    EXPECT_THROW(list.Extract(-1), std::out_of_range);
    list.Insert(3, Probe("end"));
    EXPECT_EQ(list.Count(), 4);
    // Drops whatever the refused x logged, so only the entries made by FreeAll are compared.
    events.clear();
    list.FreeAll();
    EXPECT_EQ(events, (Events{"a~", "c~", "b~", "end~"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListTest, TheTenObjectListsAreCreatedAndFreedWithTheirMembers) {
    CreateObjectLists();
    tspritelist* lists[] = {EnemyBullets.get(), Enemies.get(),       PlayerWeapons.get(),  PlayerList.get(),
                            Overlay.get(),      FarBackground.get(), NearBackground.get(), ControlSprites.get(),
                            Effects.get(),      LowEffects.get()};
    for (tspritelist* l : lists) {
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Count(), 0);
    }
    // The lists are filled in a different order from the one expected below, so the result
    // reflects the order of freeing and not that of adding.
    ControlSprites->Add(Probe("control"));
    Effects->Add(Probe("effect"));
    FarBackground->Add(Probe("far"));
    NearBackground->Add(Probe("near"));
    EnemyBullets->Add(Probe("bullet"));
    Effects->Add(Make<tmarker>("marker"));
    // The taken-out marker still belongs to Effects and is freed with it, right after effect and
    // before control.
    Effects->ExtractAll<tmarker>();
    events.clear();
    FreeObjectLists();
    EXPECT_EQ(events, (Events{"bullet~", "far~", "near~", "effect~", "marker~", "control~"}));
    EXPECT_EQ(Effects, nullptr);
    EXPECT_EQ(ControlSprites, nullptr);
}

} // namespace

TEST(ObjectLists, TheSpriteSheetManagerMakesAndFreesTheTenLists) {
    // This test runs without the fixture, and the lists are globals, so it first brings them to a
    // known null state.
    FreeObjectLists();
    ASSERT_EQ(EnemyBullets, nullptr);
    {
        tbitmapcontroler manager(nullptr, 2, 360, 480, 0);
        // Takes the addresses of the global owners, so each is read after the manager has filled
        // it.
        for (const auto* list : {&EnemyBullets, &Enemies, &PlayerWeapons, &PlayerList, &Overlay, &FarBackground,
                                 &NearBackground, &ControlSprites, &Effects, &LowEffects})
            EXPECT_NE(*list, nullptr);
    }
    EXPECT_EQ(ControlSprites, nullptr);
    EXPECT_EQ(LowEffects, nullptr);
}
