/*
 * Checks how a history of results, newest last, decides where to bet. age_of and group_age turn it
 * into ages, and the pickers prefer the candidate with the greatest age, an unseen one counting as
 * oldest and the first listed winning a tie. From the corner down to the single number, candidates
 * holding a number of the forbidden set are passed over unless all hold one. The tables pin these
 * rules with small histories that can be traced by hand.
 */
#include "vantor/core/selection.hpp"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

hit_set hits(std::initializer_list<int> numbers) {
    hit_set set;
    for (int n : numbers) {
        set.set(static_cast<std::size_t>(n));
    }
    return set;
}

// Age is the position from the end, starting at 1: in 2, 7, 4 the 7 has age 2. A repeated number
// takes its newest place, so 5 in 5, 3, 5 has age 1.
TEST(AgeOf, CountsBackFromTheNewestOccurrence) {
    struct row {
        history rec;
        int n;
        int age;
    };
    const row cases[] = {
        {{2, 7, 4}, 4, 1},       {{2, 7, 4}, 7, 2},
        {{2, 7, 4}, 2, 3},       {{2, 7, 4}, 9, never_seen_age},
        {{5, 3, 5}, 5, 1},       {{5, 3, 3}, 5, 3},
        {{}, 0, never_seen_age}, {{-1, 0}, -1, 2},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(age_of(c.n, c.rec), c.age);
    }
}

TEST(GroupAge, IsTheAgeOfTheMostRecentHit) {
    const history rec{2, 7, 4};
    EXPECT_EQ(group_age(std::vector{1, 2, 4, 5}, rec), 1);
    EXPECT_EQ(group_age(std::vector{2, 3, 5, 6}, rec), 3);
    EXPECT_EQ(group_age(std::vector{8, 9}, rec), never_seen_age);
}

TEST(PickEcSide, FollowsTheNewestResultOnASide) {
    struct row {
        hilo_mode mode;
        history rec;
        side expected;
    };
    // 0, -1 and 37 lie on neither side and are skipped: 5, 0, -1 goes back to the 5 and gives low.
    // With nothing left to follow, ftw falls to high, while the fixed modes ignore the history.
    const row cases[] = {
        {hilo_mode::ftw, {}, side::high},         {hilo_mode::ftw, {5, 0, -1}, side::low},
        {hilo_mode::ftw, {0}, side::high},        {hilo_mode::ftw, {-1, -1}, side::high},
        {hilo_mode::ftw, {3, 20, 0}, side::high}, {hilo_mode::ftw, {18, 37, 0}, side::low},
        {hilo_mode::ftw, {19, 1}, side::low},     {hilo_mode::fixed_low, {20}, side::low},
        {hilo_mode::fixed_low, {}, side::low},    {hilo_mode::fixed_high, {5}, side::high},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pick_ec_side(cases[i].mode, cases[i].rec), cases[i].expected);
    }
}

TEST(PickDozen, ChoosesTheDozenWithTheColdestSixline) {
    struct row {
        std::vector<int> allowed;
        history rec;
        int dozen;
    };
    // A dozen scores the greater age of its two sixlines. In the last row dozen 1 scores 2 through
    // the 1 and dozen 2 scores 4 through the 13, so dozen 2 wins.
    const row cases[] = {
        {{1, 2}, {}, 1},
        {{2, 3}, {}, 2},
        // Dozen 2 scores 3 through sixline 7; dozen 3 is never seen through 11.
        {{2, 3}, {19, 13, 25}, 3},
        {{1, 2}, {1, 13}, 1},
        // Dozen 1 holds the newest hit but also the unseen sixline 3.
        {{1, 2}, {13, 19, 1}, 1},
        {{1, 2}, {13, 19, 1, 7}, 2},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pick_dozen_from_allowed(cases[i].allowed, cases[i].rec), cases[i].dozen);
    }
}

TEST(PickSixline, ChoosesTheColderSixlineOfTheDozen) {
    // A sixline is numbered by its first street, so sixline 3 starts at 7. The 7 came last, which
    // leaves sixline 1, at age 2, the colder.
    EXPECT_EQ(pick_sixline_in_dozen(1, {1, 7}), 1);
    EXPECT_EQ(pick_sixline_in_dozen(2, {13}), 7);
    EXPECT_EQ(pick_sixline_in_dozen(3, {}), 9);
    EXPECT_EQ(pick_sixline_in_dozen(3, {31, 25}), 11);
}

TEST(PickWithinSixline, EmptyHistoryTakesTheFirstCandidate) {
    const history rec;
    EXPECT_EQ(pick_corner_in_sixline(3, {}, rec), 7);
    EXPECT_EQ(pick_street_from_sixline(5, {}, rec), 5);
    EXPECT_EQ(pick_split_in_street(4, {}, rec), std::pair(10, 11));
    EXPECT_EQ(pick_single_from_split(10, 11, {}, rec), 10);
}

// In the history 2, 7, 4 (4 newest), 2 has age 3 and 4 age 1; 1, 3, 5 and 6
// are unseen.
class PickAvoidingHits : public ::testing::Test {
protected:
    const history rec{2, 7, 4};
};

// Corner 1 covers 1, 2, 4, 5 and has age 1; corner 2 covers 2, 3, 5, 6 and has age 3. Forbidding 3
// rules out only corner 2, while forbidding 2 rules out both and age decides again.
TEST_F(PickAvoidingHits, Corner) {
    struct row {
        hit_set forbidden;
        int base;
    };
    const row cases[] = {
        {hits({}), 2},
        {hits({3}), 1},
        {hits({2}), 2},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.forbidden.to_string());
        EXPECT_EQ(pick_corner_in_sixline(1, c.forbidden, rec), c.base);
    }
}

TEST_F(PickAvoidingHits, Street) {
    struct row {
        hit_set forbidden;
        int street;
    };
    const row cases[] = {
        {hits({}), 1},
        {hits({1}), 2},
        {hits({1, 4}), 1},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.forbidden.to_string());
        EXPECT_EQ(pick_street_from_sixline(1, c.forbidden, rec), c.street);
    }
}

TEST_F(PickAvoidingHits, Split) {
    struct row {
        hit_set forbidden;
        std::pair<int, int> split;
    };
    // Both splits hold the 2 and tie at age 3, so the first wins unless it alone is forbidden.
    const row cases[] = {
        {hits({}), {1, 2}},
        {hits({1}), {2, 3}},
        {hits({2}), {1, 2}},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.forbidden.to_string());
        EXPECT_EQ(pick_split_in_street(1, c.forbidden, rec), c.split);
    }
}

TEST_F(PickAvoidingHits, Single) {
    struct row {
        hit_set forbidden;
        int single;
    };
    const row cases[] = {
        {hits({}), 3},
        {hits({3}), 2},
        {hits({2, 3}), 3},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.forbidden.to_string());
        EXPECT_EQ(pick_single_from_split(2, 3, c.forbidden, rec), c.single);
    }
}

// When every candidate holds a hit number the colder one still wins, even if
// it is listed second.
TEST(PickFallback, PrefersTheColderCandidateWhenAllHoldAHit) {
    EXPECT_EQ(pick_corner_in_sixline(1, hits({2}), {2, 1}), 2);
    EXPECT_EQ(pick_street_from_sixline(1, hits({1, 4}), {4, 1}), 2);
    // Both splits hold the forbidden 2, but 1 was just hit, so (1, 2) has age 1 and (2, 3) is
    // unseen.
    EXPECT_EQ(pick_split_in_street(1, hits({2}), {1}), std::pair(2, 3));
    EXPECT_EQ(pick_single_from_split(2, 3, hits({2, 3}), {2, 3}), 2);
}

// 36, the last number of the layout, is avoided like any other once it is
// hit: in each row the area holding it is the colder one.
TEST(PickAvoidingHitsOfThirtySix, CountsItInEveryAreaThatHoldsIt) {
    struct row {
        const char* area;
        int (*pick)(const hit_set&, const history&);
        history rec;
        int coldest;
        int avoiding_36;
    };
    const row cases[] = {
        {"corner of sixline 11",
         [](const hit_set& f, const history& r) { return pick_corner_in_sixline(11, f, r); },
         {31},
         32,
         31},
        {"street of sixline 11",
         [](const hit_set& f, const history& r) { return pick_street_from_sixline(11, f, r); },
         {31},
         12,
         11},
        {"split of street 12 (first number)",
         [](const hit_set& f, const history& r) { return pick_split_in_street(12, f, r).first; },
         {34},
         35,
         34},
        {"single of split 35, 36",
         [](const hit_set& f, const history& r) { return pick_single_from_split(35, 36, f, r); },
         {35},
         36,
         35},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.area);
        EXPECT_EQ(c.pick(hits({}), c.rec), c.coldest);
        // With only 31 in the history, corner 32 is unseen and beats corner 31. A hit on 36 must
        // turn that round; a scan that stopped at 35 would still return 32.
        EXPECT_EQ(c.pick(hits({36}), c.rec), c.avoiding_36);
    }
}

// Areas past the layout's edge name numbers outside 1..36; those are never hit.
TEST(OffLayoutNumbers, AreNeverHit) {
    hit_set all;
    all.set();
    EXPECT_EQ(pick_single_from_split(0, 37, all, {}), 0);
    // Sixline 12 reaches past the edge: street 12 holds the forbidden 34, while street 13, 37 to
    // 39, holds nothing that counts as hit.
    EXPECT_EQ(pick_street_from_sixline(12, hits({34}), {}), 13);
}

}  // namespace
}  // namespace vantor::core
