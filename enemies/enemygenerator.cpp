/*
 * Releases one formation of tsugar members, with Pattern fixing the places and Age the moments.
 * Patterns 0 to 3 release members one at a time, using Spawned as the index of the next place; 4
 * to 7 release the whole group on the first frame. Spawn does the counting and marks the generator
 * Dead at the last member.
 */
#include "enemies/enemygenerator.h"

#include "enemies/sugar.h"
#include "sheets/bitmapcontroler.h"
#include "sprites/spritelist.h"
#include "support/rand_mt_d5.h"

tenemygenerator::tenemygenerator(std::int32_t x, std::int32_t y, TFloatPoint velocity, std::int32_t pattern,
                                 std::int32_t score) {
    // Drawn once here, so all members of a formation carry the same value.
    MemberValue = RandomInt(2);
    X = static_cast<float>(x);
    Y = static_cast<float>(y);
    Velocity = velocity;
    Pattern = pattern;
    // These totals have to match the number of members Move releases for each pattern, since Spawn
    // ends the generator by them.
    if (pattern >= 0 && pattern <= 3)
        Total = 4;
    else if (pattern == 4 || pattern == 5)
        Total = 6;
    else if (pattern == 6 || pattern == 7)
        Total = 3;
    else
        Total = 0;
    Score = score;
}

void tenemygenerator::Draw() {}

void tenemygenerator::Spawn(std::int32_t x, std::int32_t y, std::int32_t type, bool persistent, bool entering) {
    auto member = Make<tsugar>(x, y, MemberValue, type);
    member->ScoreValue = Score;
    if (persistent) member->Persistent = 1;
    if (entering) {
        member->Entering = 1;
        member->Drag96 = 1;
    }
    if (Enemies) Enemies->Add(std::move(member));
    // Tested before the count goes up: with Total 4, the fourth call sees Spawned at 3 and ends
    // the generator.
    if (Spawned == Total - 1) State = Dead;
    ++Spawned;
}

void tenemygenerator::Move() {
    tsprite::Move();
    const std::int32_t n = Spawned;
    switch (Pattern) {
    case 0:
        // The places are x = 44, 137, 230 and 323 from left to right; pattern 1 fills the same
        // four from right to left.
        if (Age % 8 == 0) Spawn(44 + 93 * n, 0, 0, false, false);
        break;
    case 1:
        if (Age % 8 == 0) Spawn(44 + 93 * (3 - n), 0, 0, false, false);
        break;
    case 2:
        // Members enter at the left edge, each 13 further in and 51 higher: (0, 464), (13, 413),
        // (26, 362), (39, 311). Pattern 3 mirrors this at the right edge.
        if (Age % 24 == 0) Spawn(13 * n, 464 - 51 * n, 2, false, false);
        break;
    case 3:
        if (Age % 24 == 0) Spawn(FieldWidth - 1 - 13 * n, 464 - 51 * n, 3, false, false);
        break;
    case 4:
    case 5:
        if (Age == 1) {
            for (std::int32_t i = 0; i < 6; ++i) {
                // The first member stands left of the field centre at a distance of FieldCentreY.
                // Five steps of 102 make 510 of 1024 units, so the six spread over just under half
                // a circle.
                const TFloatPoint p = RotateVector1024({static_cast<float>(-FieldCentreY), 0.0f},
                                                       static_cast<std::int16_t>(102 * i));
                const auto x = static_cast<std::int32_t>(Round(static_cast<ext>(FieldCentreX) + p.X));
                const auto y = static_cast<std::int32_t>(Round(static_cast<ext>(FieldCentreY) + p.Y));
                Spawn(x, y, Pattern, true, false);
            }
        }
        break;
    case 6:
        // The three start above the field at (-8, -120), (56, -152) and (120, -184), a slanted row
        // that pattern 7 mirrors from the right.
        if (Age == 1)
            for (std::int32_t i = 0; i < 3; ++i) Spawn(64 * i - 8, -120 - 32 * i, 6, false, true);
        break;
    case 7:
        if (Age == 1)
            for (std::int32_t i = 0; i < 3; ++i) Spawn(FieldWidth + 8 - 64 * i, -120 - 32 * i, 7, false, true);
        break;
    default:
        break;
    }
}
