/*
 * Tests how the graphics library is bound and unbound by swapping the system loader for a fake one
 * that records each request. Binding goes through FakeLoad and FakeEntry and unbinding through
 * FakeFree, and all of them write to the one global record, fake. The tests set up that record,
 * run binds and unbinds, then compare its counts and name lists with the state GraphicsDll()
 * reports. Because both the record and the binding are global, each fixture test must start from a
 * reset record and end unbound.
 */
#include "sheets/graphicsdll.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A library of our own in place of the external one: it records what is asked of it.
struct tfakelibrary {
    bool loadable = true;
    // Names FakeEntry answers with null. Fill this before binding, since the lookups happen during
    // the bind.
    std::set<std::string> lacks;
    std::vector<std::string> loadedNames;
    std::vector<std::string> lookups;
    std::vector<std::uint32_t> layeredCalls;
    int destroyallCalls = 0;
    int frees = 0;
} fake;

// Only its address matters: a non-null handle that FakeEntry and FakeFree can recognise as the one
// FakeLoad gave out.
int handleCookie;
void FakeSetLayeredMode(std::uint32_t v) { fake.layeredCalls.push_back(v); }
void FakeDestroyAll() { ++fake.destroyallCalls; }
void FakeOther() { ADD_FAILURE() << "an entry the game never calls was called"; }

void* FakeLoad(const char* name) {
    fake.loadedNames.push_back(name);
    return fake.loadable ? &handleCookie : nullptr;
}
void* FakeEntry(void* handle, const char* name) {
    EXPECT_EQ(handle, &handleCookie);
    // Recorded before the null return below, so missing names still count among the lookups.
    fake.lookups.push_back(name);
    if (fake.lacks.count(name)) return nullptr;
    if (std::string(name) == "setlayeredmode") return reinterpret_cast<void*>(&FakeSetLayeredMode);
    if (std::string(name) == "destroyall") return reinterpret_cast<void*>(&FakeDestroyAll);
    return reinterpret_cast<void*>(&FakeOther);
}
void FakeFree(void* handle) {
    EXPECT_EQ(handle, &handleCookie);
    ++fake.frees;
}
const tlibraryloader kFakeLoader = {FakeLoad, FakeEntry, FakeFree};

class GraphicsDllWithLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        fake = {};
        SetGraphicsDllLoader(&kFakeLoader);
    }
    // Unbinding comes first, while the fake loader is still installed, so the cookie handle goes
    // back to FakeFree and not to another loader.
    void TearDown() override {
        while (GraphicsDll().Bound) UnbindGraphicsDll();
        SetGraphicsDllLoader(nullptr);
    }
};

} // namespace

// Runs without the fixture, so the fake loader is not installed and the test relies on no
// tarnel.dll being loadable. The second round shows that a failed bind can be repeated.
TEST(GraphicsDll, MissingLibraryBindsNothingAndUnbindDoesNothing) {
    for (int round = 0; round < 2; ++round) {
        BindGraphicsDll("tarnel.dll");
        EXPECT_FALSE(GraphicsDll().Bound);
        EXPECT_EQ(GraphicsDll().Handle, nullptr);
        for (void* e : GraphicsDll().Entries) EXPECT_EQ(e, nullptr);
    }
    UnbindGraphicsDll();
    UnbindGraphicsDll();
    EXPECT_FALSE(GraphicsDll().Bound);
}

TEST_F(GraphicsDllWithLibrary, EveryNameIsLookedUpInOrderAndMissingOnesStayNil) {
    fake.lacks = {"blt", "getversion"};
    BindGraphicsDll("tarnel.dll");
    ASSERT_TRUE(GraphicsDll().Bound);
    EXPECT_EQ(fake.loadedNames, std::vector<std::string>{"tarnel.dll"});
    // Fatal on mismatch, because front(), back() and the indexing below need a filled list.
    ASSERT_EQ(fake.lookups.size(), 44u);
    EXPECT_EQ(fake.lookups.front(), "drawlinewithframe");
    EXPECT_EQ(fake.lookups[32], "destroyall");
    EXPECT_EQ(fake.lookups.back(), "setlayeredmode");
    for (int i = 0; i < kGraphicsEntryCount; ++i)
        EXPECT_EQ(fake.lookups[i], kGraphicsEntryNames[i]);
    EXPECT_EQ(GraphicsDll().Entries[int(tgraphicsentry::blt)], nullptr);
    EXPECT_EQ(GraphicsDll().Entries[int(tgraphicsentry::getversion)], nullptr);
    EXPECT_NE(GraphicsDll().Entries[int(tgraphicsentry::width)], nullptr);
}

TEST_F(GraphicsDllWithLibrary, BindAndUnbindSequences) {
    enum Op { Bind, Unbind };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::size_t loads, layered;
        int destroyall, frees;
        bool boundAfter;
    };
    // Bound acts as a flag, not a count: after two binds there are 2 loads and 2 layered calls,
    // yet one unbind clears it, so destroyall stays at 1.
    const std::vector<Case> cases = {
        {"bind then unbind", {Bind, Unbind}, 1, 1, 1, 1, false},
        {"unbind alone", {Unbind}, 0, 0, 0, 0, false},
        {"two binds, one unbind releases one load", {Bind, Bind, Unbind}, 2, 2, 1, 1, false},
        {"two binds, two unbinds: the second does nothing", {Bind, Bind, Unbind, Unbind}, 2, 2, 1, 1, false},
        {"bind stays bound", {Bind}, 1, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        fake = {};
        for (Op op : c.ops) op == Bind ? BindGraphicsDll("tarnel.dll") : UnbindGraphicsDll();
        EXPECT_EQ(fake.loadedNames.size(), c.loads) << c.name;
        EXPECT_EQ(fake.layeredCalls.size(), c.layered) << c.name;
        // With no calls recorded the loop body never runs, so front() is not reached on an empty
        // list.
        for (std::uint32_t v : fake.layeredCalls) EXPECT_EQ(v, fake.layeredCalls.front()) << c.name;
        EXPECT_EQ(fake.destroyallCalls, c.destroyall) << c.name;
        EXPECT_EQ(fake.frees, c.frees) << c.name;
        EXPECT_EQ(GraphicsDll().Bound, c.boundAfter) << c.name;
        while (GraphicsDll().Bound) UnbindGraphicsDll();
    }
}

TEST_F(GraphicsDllWithLibrary, EntriesTheLibraryLacksAreNeverCalled) {
    fake.lacks = {"setlayeredmode", "destroyall"};
    BindGraphicsDll("tarnel.dll");
    EXPECT_TRUE(GraphicsDll().Bound);
    UnbindGraphicsDll();
    EXPECT_TRUE(fake.layeredCalls.empty());
    EXPECT_EQ(fake.destroyallCalls, 0);
    // The handle is still freed once, even though destroyall was not there to call.
    EXPECT_EQ(fake.frees, 1);
}

TEST_F(GraphicsDllWithLibrary, FailedLoadAfterABindLeavesNothingBound) {
    BindGraphicsDll("tarnel.dll");
    fake.loadable = false;
    BindGraphicsDll("tarnel.dll");
    EXPECT_FALSE(GraphicsDll().Bound);
    UnbindGraphicsDll();
    EXPECT_EQ(fake.destroyallCalls, 0);
    EXPECT_EQ(fake.frees, 0);
    // The one call comes from the first bind; the failed load adds none.
    EXPECT_EQ(fake.layeredCalls.size(), 1u);
}
