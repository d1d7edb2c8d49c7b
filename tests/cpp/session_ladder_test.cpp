/*
 * Plays a Ladder through chosen results and checks the stage, the area bet on and the numbers
 * remembered as hit. One attempt calls prepare with the results so far, appends and records the
 * new result, and then asks wins whether to call reset_ladder or lose. play keeps that order for
 * the tests, and zeros serve as results that lose on every area.
 */
#include "vantor/session/ladder.hpp"

#include <initializer_list>
#include <numeric>

#include <gtest/gtest.h>

namespace vantor::session {
namespace {

using table::History;
using table::Mode;
using table::Side;

// Plays one attempt on `ladder` that `result` settles; returns its area.
Area play(Ladder& ladder, History& recent, int result, bool* ladder_lost = nullptr) {
    // The area must be chosen before the result joins the history, or the choice would already
    // know the outcome.
    const Area area = ladder.prepare(recent);
    recent.push_back(result);
    // Recording comes first so that the reset after a win also drops the winning number. On a win
    // ladder_lost is left as the caller set it.
    ladder.record(result);
    if (ladder.wins(result)) {
        ladder.reset_ladder();
    } else {
        const bool lost = ladder.lose();
        if (ladder_lost != nullptr) {
            *ladder_lost = lost;
        }
        if (lost) {
            ladder.reset_ladder();
        }
    }
    return area;
}

// Loses with zeros, which hit no area, until `stage` is reached.
void climb_to(Ladder& ladder, History& recent, int stage) {
    // Stops at the first attempt of the stage. A stage above 7 would never be reached, because the
    // last loss sends the ladder back to 1.
    while (ladder.stage() < stage) {
        play(ladder, recent, 0);
    }
}

TEST(Ladder, ThirtySixLossesRunThroughEveryStepOnce) {
    EXPECT_EQ(std::accumulate(STAGE_MAX.begin(), STAGE_MAX.end(), 0), 36);
    Ladder ladder(Mode::ftw);
    History recent;
    const int expected_stages[36] = {1, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6,
                                     7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // The stages last 1, 1, 3, 3, 3, 7 and 18 attempts, 36 in all, and only the last loss may
    // report the ladder lost.
    for (int attempt = 0; attempt < 36; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(ladder.stage(), expected_stages[attempt]);
        bool lost = false;
        play(ladder, recent, attempt % 2 == 0 ? 0 : -1, &lost);
        EXPECT_EQ(lost, attempt == 35);
    }
    EXPECT_EQ(ladder.stage(), 1);
    EXPECT_EQ(ladder.stage_try(), 0);
}

TEST(Ladder, EachStepBetsInsideTheLastAndWinsOnlyThere) {
    struct Case {
        int stage;
        PayoutKey key;
        int target;
        std::initializer_list<int> winners;
        std::initializer_list<int> losers;
    };
    // Zeros only in the history: every choice falls to the first candidate.
    const Case cases[] = {
        {1, PayoutKey::even, 0, {19, 36}, {18, 1, 0, -1, 37}},
        {2, PayoutKey::dozen, 2, {13, 24}, {12, 25, 0, -1}},
        {3, PayoutKey::six, 5, {13, 18}, {12, 19, 0, -1}},
        {4, PayoutKey::corner, 13, {13, 14, 16, 17}, {15, 18, 0, -1}},
        {5, PayoutKey::street, 5, {13, 14, 15}, {16, 0, -1}},
        {6, PayoutKey::split, 13, {13, 14}, {15, 0, -1}},
        {7, PayoutKey::single, 13, {13}, {14, 0, -1}},
    };
    // High leads to dozen 2, sixline 5 (13 to 18), corner 13, street 5, split 13, 14 and single
    // 13, so each area lies inside the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Ladder ladder(Mode::ftw);
        History recent;
        climb_to(ladder, recent, c.stage);
        const Area area = ladder.prepare(recent);
        EXPECT_EQ(area.key, c.key);
        // An even bet is told by its side, so its target is not compared.
        EXPECT_EQ(area.key == PayoutKey::even ? 0 : area.target, c.target);
        EXPECT_EQ(area.side, Side::high);
        for (int r : c.winners) {
            EXPECT_TRUE(ladder.wins(r)) << r;
        }
        for (int r : c.losers) {
            EXPECT_FALSE(ladder.wins(r)) << r;
        }
    }
}

TEST(Ladder, LowSideTakesTheLowerDozenWindow) {
    Ladder ladder(Mode::fixed_low);
    History recent;
    EXPECT_EQ(ladder.prepare(recent).side, Side::low);
    climb_to(ladder, recent, 2);
    EXPECT_EQ(ladder.prepare(recent).target, 1);
}

TEST(Ladder, HitSetHoldsResultsOneToThirtySixUntilReset) {
    Ladder ladder(Mode::ftw);
    for (int r : {0, -1, 37, 1, 36, 20}) {
        ladder.record(r);
    }
    EXPECT_EQ(ladder.hit_during_progression().count(), 3U);
    EXPECT_TRUE(ladder.hit_during_progression().test(1));
    EXPECT_TRUE(ladder.hit_during_progression().test(36));
    EXPECT_TRUE(ladder.hit_during_progression().test(20));

    // A win empties it, its own winning number included.
    History recent;
    play(ladder, recent, 25);
    EXPECT_EQ(ladder.stage(), 1);
    EXPECT_TRUE(ladder.hit_during_progression().none());
}

// A spin read without a stake: the targets are chosen again, nothing settles.
void watch(Ladder& ladder, History& recent, int result) {
    ladder.prepare(recent);
    recent.push_back(result);
    ladder.record(result);
}

TEST(Ladder, StepSevenPlaysTheSplitOfTheLastStepSixAttempt) {
    Ladder ladder(Mode::ftw);
    History recent;
    climb_to(ladder, recent, 6);
    EXPECT_EQ(play(ladder, recent, 0).target, 13);
    // 14, then 13, come up without a stake: the split moves from (13, 14)
    // to (14, 15) and stays there for the six attempts left.
    watch(ladder, recent, 14);
    // After 14 alone both splits tie. The 13 then gives (13, 14) age 1, while (14, 15) has its
    // newest hit, the 14, at age 2 and is colder.
    watch(ladder, recent, 13);
    for (int attempt = 2; attempt <= 7; ++attempt) {
        const Area split = play(ladder, recent, 0);
        EXPECT_EQ(split.target, 14) << attempt;
        EXPECT_EQ(split.second, 15) << attempt;
    }
    ASSERT_EQ(ladder.stage(), 7);
    // In (13, 14) the older of two hit numbers would be 14.
    const Area single = ladder.prepare(recent);
    EXPECT_EQ(single.key, PayoutKey::single);
    // In (14, 15) the 14 has been hit and the 15 has not.
    EXPECT_EQ(single.target, 15);
}

}  // namespace
}  // namespace vantor::session
