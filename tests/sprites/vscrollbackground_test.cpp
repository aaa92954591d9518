#include "sprites/vscrollbackground.h"

#include "tests/sprites/backgroundkit.h"

#include <algorithm>
#include <vector>

namespace {

class Tile : public backgroundkit::BackgroundFixture {
protected:
    void SetUp() override {
        BackgroundFixture::SetUp();
        picture = Picture(9140, 32, 512); // a texture, so its draws reach the device
        ASSERT_NE(manager->TextureOf(picture), nullptr);
    }

    tvscrollbackground* AddTile(float y, float vy) {
        return FarBackground->Add(Make<tvscrollbackground>(picture, 0.0f, y, TFloatPoint{0.0f, vy}));
    }

    // The live tiles of FarBackground, top first.
    std::vector<tvscrollbackground*> LiveTiles() const {
        std::vector<tvscrollbackground*> out;
        for (std::int32_t i = 0; i < FarBackground->Count(); ++i) {
            auto* t = dynamic_cast<tvscrollbackground*>(FarBackground->Items(i));
            if (t && t->State != tsprite::Dead) out.push_back(t);
        }
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Y < b->Y; });
        return out;
    }

    // The top edges of the tile draws of the last pass, in draw order.
    std::vector<float> DrawnTops() const {
        std::vector<float> tops;
        for (const sheetkit::Primitive& p : recorder->primitives)
            if (!p.tl.empty()) tops.push_back(p.tl[0].sy);
        return tops;
    }

    std::int32_t picture = -1;
};

TEST_F(Tile, TakesThePictureSizeAndIsNeverRemovedForLeavingTheField) {
    tvscrollbackground* t = AddTile(-2000.0f, 0.05f);
    EXPECT_EQ(t->Width, 32);
    EXPECT_EQ(t->Height, 512);
    EXPECT_EQ(t->Sprite, picture);
    t->HasSuccessor = 1;
    t->Move();
    EXPECT_EQ(t->State, tsprite::Alive);
    EXPECT_EQ(t->LeftScreen, 0);
}

// The successor comes only once the rounded Y is above 0 (ties to even: 0.5 is still 0).
TEST_F(Tile, SuccessorOnlyOnceTheRoundedTopIsBelowTheEdge) {
    struct Case {
        float y, vy;
        bool successor;
    };
    const Case cases[] = {{-1.0f, 1.0f, false}, {-0.5f, 1.0f, false}, {-0.49f, 1.0f, true},
                          {0.5f, 1.0f, true},   {-3.0f, 2.5f, false}, {-3.0f, 3.6f, true}};
    for (const Case& c : cases) {
        FarBackground->FreeAll();
        AddTile(c.y, c.vy);
        FarBackground->Pass(true);
        EXPECT_EQ(FarBackground->Count(), c.successor ? 2 : 1) << c.y << " + " << c.vy;
    }
}

TEST_F(Tile, SuccessorGoesInFrontAndItsMakerMovesTwiceThatFrame) {
    tvscrollbackground* maker = AddTile(0.5f, 0.05f); // 0.55 after its move: rounds to 1
    recorder->Clear();
    FarBackground->Pass(true);
    ASSERT_EQ(FarBackground->Count(), 2);
    auto* successor = dynamic_cast<tvscrollbackground*>(FarBackground->Items(0));
    ASSERT_NE(successor, nullptr);
    EXPECT_EQ(FarBackground->Items(1), maker);
    EXPECT_EQ(maker->Age, 2);
    EXPECT_EQ(successor->Age, 0); // it waits for the next frame
    EXPECT_EQ(maker->HasSuccessor, 1);
    EXPECT_EQ(successor->HasSuccessor, 0);
    EXPECT_EQ(successor->Sprite, picture);
    EXPECT_EQ(successor->Velocity.Y, 0.05f);
    EXPECT_EQ(successor->X, maker->X);
    EXPECT_EQ(successor->Y, static_cast<float>(-512.0L + 0.55f + 0.05f));
    // Only the maker is drawn, twice.
    EXPECT_EQ(DrawnTops(), (std::vector<float>{1.0f, 1.0f}));
    recorder->Clear();
    FarBackground->Pass(true);
    EXPECT_EQ(successor->Age, 1);
    EXPECT_EQ(maker->Age, 3);
    EXPECT_EQ(successor->RoundY() + 512, maker->RoundY());
    EXPECT_EQ(DrawnTops(), (std::vector<float>{static_cast<float>(successor->RoundY()), 1.0f}));
}

TEST_F(Tile, RemovedDirectlyOnlyOnceBelowItsOwnHeight) {
    class tcountingtile : public tvscrollbackground {
    public:
        using tvscrollbackground::tvscrollbackground;
        void Vanish() override {
            ++vanishes;
            tvscrollbackground::Vanish();
        }
        int vanishes = 0;
    };
    auto* atHeight = FarBackground->Add(Make<tcountingtile>(picture, 0.0f, 511.0f, TFloatPoint{0.0f, 1.0f}));
    auto* below = FarBackground->Add(Make<tcountingtile>(picture, 0.0f, 512.0f, TFloatPoint{0.0f, 1.0f}));
    atHeight->HasSuccessor = below->HasSuccessor = 1;
    FarBackground->Pass(true);
    EXPECT_EQ(atHeight->RoundY(), 512);
    EXPECT_EQ(atHeight->State, tsprite::Alive);
    EXPECT_EQ(below->RoundY(), 513);
    EXPECT_EQ(below->State, tsprite::Dead);
    EXPECT_EQ(below->vanishes, 0);
    FarBackground->Pass(true);
    EXPECT_EQ(FarBackground->Count(), 1);
}

// A chain started as the scenes start it, followed through whole passes. After every frame the
// tiles cover the field and at most three exist. With a speed that single precision adds exactly
// at every height the tiles meet exactly, in whole pixels too; with the scenes' 0.05 the upper
// tile, near -512, rounds its steps more coarsely than the lower one, so the seam drifts by a
// fraction of a pixel and its rounded rows may overlap or part by one.
TEST_F(Tile, SuccessionMeetsEdgeToEdgeFrameAfterFrame) {
    struct Case {
        float vy;
        int frames;
        bool exact;
    };
    const Case cases[] = {{0.25f, 4200, true}, {1.0f, 1100, true},  {8.0f, 200, true},
                          {0.05f, 10400, false}, {0.3f, 3600, false}, {7.3f, 300, false}};
    for (const Case& c : cases) {
        FarBackground->FreeAll();
        AddTile(0.0f, c.vy);
        int successions = 0;
        std::int32_t previousCount = 1;
        for (int frame = 1; frame <= c.frames; ++frame) {
            FarBackground->Pass(true);
            if (FarBackground->Count() > previousCount) ++successions;
            previousCount = FarBackground->Count();
            const std::vector<tvscrollbackground*> tiles = LiveTiles();
            ASSERT_GE(tiles.size(), 1u);
            ASSERT_LE(FarBackground->Count(), 3);
            ASSERT_LE(tiles.front()->RoundY(), 0) << "v " << c.vy << " frame " << frame;
            ASSERT_GE(tiles.back()->RoundY() + 512, 480) << "v " << c.vy << " frame " << frame;
            for (std::size_t k = 1; k < tiles.size(); ++k) {
                const float gap = tiles[k]->Y - tiles[k - 1]->Y;
                const std::int32_t rows = tiles[k]->RoundY() - tiles[k - 1]->RoundY();
                if (c.exact) {
                    ASSERT_EQ(gap, 512.0f) << "v " << c.vy << " frame " << frame;
                    ASSERT_EQ(rows, 512) << "v " << c.vy << " frame " << frame;
                } else {
                    ASSERT_NEAR(gap, 512.0f, 0.1f) << "v " << c.vy << " frame " << frame;
                    ASSERT_NEAR(rows, 512, 1) << "v " << c.vy << " frame " << frame;
                }
            }
        }
        EXPECT_GE(successions, 2) << c.vy;
    }
}

} // namespace
