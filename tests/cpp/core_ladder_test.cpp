/*
 * Drives the ladder through whole attempts and checks which area it picks, when it moves to the
 * next stage and what resets it. An attempt calls prepare, record and settle in that order, and
 * the result joins the history only after prepare, so a choice never sees the result that settles
 * it. The ladder keeps the prepared area, stage, try count and hit set between calls, while the
 * history belongs to the caller.
 */
#include "vantor/core/ladder.hpp"

#include <initializer_list>
#include <numeric>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

// Plays one attempt that `result` settles; returns its area.
area play(ladder& steps, history& recent, int result, settlement* settled = nullptr) {
    const area attempt = steps.prepare(recent);
    recent.push_back(result);
    // Recording comes before settling because a win empties the hit set; the other way round, the
    // winning number would stay in it.
    steps.record(result);
    const settlement outcome = steps.settle(result);
    if (settled != nullptr) {
        *settled = outcome;
    }
    return attempt;
}

// Loses with zeros, which hit no area, until `stage` is reached.
void climb_to(ladder& steps, history& recent, int stage) {
    // Needs a stage of at most 7: the last loss of stage 7 leads back to stage 1, so with 8 the
    // loop would never end.
    while (steps.stage() < stage) {
        play(steps, recent, 0);
    }
}

TEST(Ladder, ThirtySixLossesRunThroughEveryStepOnce) {
    EXPECT_EQ(std::accumulate(stage_max.begin(), stage_max.end(), 0), 36);
    ladder steps(hilo_mode::ftw);
    history recent;
    // Stages 1 to 7 allow 1, 1, 3, 3, 3, 7 and 18 tries, 36 in total.
    const int expected_stages[36] = {1, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6,
                                     7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    for (int attempt = 0; attempt < 36; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(steps.stage(), expected_stages[attempt]);
        // Starts as won, which no attempt here may yield, so an outcome left unwritten fails the
        // check.
        settlement settled = settlement::won;
        play(steps, recent, attempt % 2 == 0 ? 0 : -1, &settled);
        EXPECT_EQ(settled, attempt == 35 ? settlement::ladder_lost : settlement::lost);
    }
    EXPECT_EQ(steps.stage(), 1);
    EXPECT_EQ(steps.stage_try(), 0);
}

TEST(Ladder, EachStepBetsInsideTheLastAndWinsOnlyThere) {
    struct row {
        int stage;
        payout_key key;
        int target;
        std::initializer_list<int> winners;
        std::initializer_list<int> losers;
    };
    // Zeros only in the history: every choice falls to the first candidate.
    const row cases[] = {
        {1, payout_key::even, 0, {19, 36}, {18, 1, 0, -1, 37}},
        {2, payout_key::dozen, 2, {13, 24}, {12, 25, 0, -1}},
        {3, payout_key::six, 5, {13, 18}, {12, 19, 0, -1}},
        {4, payout_key::corner, 13, {13, 14, 16, 17}, {15, 18, 0, -1}},
        {5, payout_key::street, 5, {13, 14, 15}, {16, 0, -1}},
        {6, payout_key::split, 13, {13, 14}, {15, 0, -1}},
        {7, payout_key::single, 13, {13}, {14, 0, -1}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.stage);
        ladder steps(hilo_mode::ftw);
        history recent;
        climb_to(steps, recent, c.stage);
        const area attempt = steps.prepare(recent);
        EXPECT_EQ(attempt.key, c.key);
        EXPECT_EQ(attempt.key == payout_key::even ? 0 : attempt.target, c.target);
        EXPECT_EQ(attempt.chosen_side, side::high);
        for (int r : c.winners) {
            // settle changes the ladder, so each result gets its own copy of the prepared state;
            // otherwise the second winner would be settled at stage 1.
            ladder settled = steps;
            EXPECT_EQ(settled.settle(r), settlement::won) << r;
            EXPECT_EQ(settled.stage(), 1) << r;
        }
        for (int r : c.losers) {
            ladder settled = steps;
            EXPECT_NE(settled.settle(r), settlement::won) << r;
        }
    }
}

TEST(Ladder, LowSideTakesTheLowerDozenWindow) {
    ladder steps(hilo_mode::fixed_low);
    history recent;
    EXPECT_EQ(steps.prepare(recent).chosen_side, side::low);
    climb_to(steps, recent, 2);
    EXPECT_EQ(steps.prepare(recent).target, 1);
}

TEST(Ladder, HitSetHoldsResultsOneToThirtySixUntilReset) {
    ladder steps(hilo_mode::ftw);
    for (int r : {0, -1, 37, 1, 36, 20}) {
        steps.record(r);
    }
    EXPECT_EQ(steps.hit_during_progression().count(), 3U);
    EXPECT_TRUE(steps.hit_during_progression().test(1));
    EXPECT_TRUE(steps.hit_during_progression().test(36));
    EXPECT_TRUE(steps.hit_during_progression().test(20));

    // A win empties it, its own winning number included.
    history recent;
    // 25 wins the first attempt because an empty history gives the high side. The stage was 1
    // already, so only the emptied set shows the reset.
    play(steps, recent, 25);
    EXPECT_EQ(steps.stage(), 1);
    EXPECT_TRUE(steps.hit_during_progression().none());
}

// A spin read without a stake: the targets are chosen again, nothing settles.
void watch(ladder& steps, history& recent, int result) {
    // Without settle the stage and try count stay put, yet the result enters the history and the
    // hit set and can move the next target.
    steps.prepare(recent);
    recent.push_back(result);
    steps.record(result);
}

TEST(Ladder, StepSevenPlaysTheSplitOfTheLastStepSixAttempt) {
    ladder steps(hilo_mode::ftw);
    history recent;
    climb_to(steps, recent, 6);
    EXPECT_EQ(play(steps, recent, 0).target, 13);
    // 14, then 13, come up without a stake: the split moves from (13, 14)
    // to (14, 15) and stays there for the six attempts left.
    watch(steps, recent, 14);
    watch(steps, recent, 13);
    for (int attempt = 2; attempt <= 7; ++attempt) {
        const area split = play(steps, recent, 0);
        EXPECT_EQ(split.target, 14) << attempt;
        EXPECT_EQ(split.second, 15) << attempt;
    }
    ASSERT_EQ(steps.stage(), 7);
    // In (13, 14) the older of two hit numbers would be 14.
    const area single = steps.prepare(recent);
    // The single number comes from the split as it last stood at stage 6: of 14 and 15, only 15
    // has not come up.
    EXPECT_EQ(single.key, payout_key::single);
    EXPECT_EQ(single.target, 15);
}

}  // namespace
}  // namespace vantor::core
