/*
 * Checks the five form methods that take sprites out of a list by class, each on a freshly set up
 * fixture. Every case fills a list with matching and other sprites, calls the method, then follows
 * the removed sprites through the next GameTick, where their storage goes. The journal is cleared
 * after the filling, so it holds only what the removal and that frame cause.
 */
#include "framekit.h"

#include <gtest/gtest.h>

using namespace framekit;

namespace {

class tcaption : public tjournalsprite {
public:
    using tjournalsprite::tjournalsprite;
};
// Makes the cases cover a descendant as well as the named class itself.
class tcaptionchild : public tcaption {
public:
    using tcaption::tcaption;
};

using Strings = std::vector<std::string>;

Strings Names(const tspritelist& list) {
    Strings out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(static_cast<tjournalsprite*>(list[i])->Name);
    return out;
}

struct tremovalcase {
    const char* name;
    // The address of the owning pointer, not of the list, so the list is looked up only after
    // SetUp has run for the case.
    std::unique_ptr<tspritelist>* list;
    void (*remove)(Tmainformframe&);
};

class Removals : public FrameTest {};

TEST_F(Removals, TakeEveryMemberOfTheClassOutOfItsListWithoutDestroyingIt) {
    const tremovalcase cases[] = {
        {"RemoveFFs", &Overlay, [](Tmainformframe& f) { f.RemoveFFs<tcaption>(); }},
        {"RemoveShockwaves", &Effects, [](Tmainformframe& f) { f.RemoveShockwaves<tcaption>(); }},
        {"RemoveSwords", &PlayerWeapons, [](Tmainformframe& f) { f.RemoveSwords<tcaption>(); }},
        {"RemoveSights", &PlayerWeapons, [](Tmainformframe& f) { f.RemoveSights<tcaption>(); }},
        {"RemoveLockedMarkers", &Effects, [](Tmainformframe& f) { f.RemoveLockedMarkers<tcaption>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        tspritelist& list = **c.list;
        Add<tcaption>(list, "c1");
        Add<tcaptionchild>(list, "c2"); // adjacent, and a descendant
        Add(list, "other1");
        Add<tcaption>(list, "c3");
        Add(list, "other2");
        Add<tcaptionchild>(list, "c4");
        for (auto* l : {&Overlay, &Effects, &PlayerWeapons, &Enemies})
            if (l != c.list) Add<tcaption>(**l, "elsewhere");
        journal.clear();
        c.remove(*form);
        EXPECT_EQ(Names(list), (Strings{"other1", "other2"}));
        EXPECT_EQ(list.TakenOutCount(), 4);
        EXPECT_EQ(Only("Free:"), Strings{}) << "taken out, not destroyed";
        for (auto* l : {&Overlay, &Effects, &PlayerWeapons, &Enemies})
            if (l != c.list) {
                EXPECT_EQ((*l)->Count(), 1);
            }

        // Never moved, drawn or freed by the game; the next frame releases their storage.
        form->GameTick();
        // The prefix c matches c1 to c4 only; the other sprites are named other1, other2 and
        // elsewhere.
        EXPECT_EQ(Only("M:c").size() + Only("D:c").size(), 0u);
        EXPECT_EQ(Only("Free:c").size(), 4u);
        EXPECT_EQ(list.TakenOutCount(), 0);
        TearDown();
    }
    // gtest calls TearDown once more after the body, so this leaves it a fixture to take down.
    SetUp();
}

} // namespace
