/*
 * Pins the number layout that the area functions share: 1 to 36 in streets of three, with a
 * sixline named by its first street and a corner by its lowest number. The first tests check
 * single values at the edges, some out of range. The last one chains the functions from dozen to
 * sixline to corner, so a change to one numbering that the others do not follow shows up.
 */
#include "vantor/core/geometry.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

TEST(TableGeometry, SideAndDozenBounds) {
    struct row {
        int n;
        bool high;
        bool low;
        int dozen;
    };
    // The rows sit on both sides of each boundary: 0/1, 12/13, 18/19, 24/25 and 36/37. Numbers
    // outside 1 to 36 are neither high nor low, and their dozen is 0.
    const row cases[] = {
        {-1, false, false, 0}, {0, false, false, 0}, {1, false, true, 1},   {12, false, true, 1},
        {13, false, true, 2},  {18, false, true, 2}, {19, true, false, 2},  {24, true, false, 2},
        {25, true, false, 3},  {36, true, false, 3}, {37, false, false, 0},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(is_high(c.n), c.high);
        EXPECT_EQ(is_low(c.n), c.low);
        EXPECT_EQ(dozen_of(c.n), c.dozen);
    }
}

TEST(TableGeometry, AreaNumbers) {
    EXPECT_EQ(street_numbers(1), (std::array{1, 2, 3}));
    EXPECT_EQ(street_numbers(12), (std::array{34, 35, 36}));
    // The index is not range-checked: street s starts at 3 * s - 2, so 0 gives -2 to 0.
    EXPECT_EQ(street_numbers(0), (std::array{-2, -1, 0}));
    EXPECT_EQ(sixline_numbers(1), (std::array{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sixline_numbers(11), (std::array{31, 32, 33, 34, 35, 36}));
    EXPECT_EQ(corners_in_sixline(1), (std::array{1, 2}));
    EXPECT_EQ(corners_in_sixline(11), (std::array{31, 32}));
    EXPECT_EQ(corner_numbers_from_base(1), (std::array{1, 2, 4, 5}));
    EXPECT_EQ(corner_numbers_from_base(32), (std::array{32, 33, 35, 36}));
}

TEST(TableGeometry, SixlinesInDozen) {
    EXPECT_EQ(sixlines_in_dozen(1), (std::vector{1, 3}));
    EXPECT_EQ(sixlines_in_dozen(2), (std::vector{5, 7}));
    EXPECT_EQ(sixlines_in_dozen(3), (std::vector{9, 11}));
    EXPECT_TRUE(sixlines_in_dozen(0).empty());
    EXPECT_TRUE(sixlines_in_dozen(4).empty());
    EXPECT_TRUE(sixlines_in_dozen(-1).empty());
}

// The ladder narrows dozen -> sixline -> corner, so each area must lie wholly
// inside its parent, and a dozen's two sixlines must cover it exactly.
TEST(TableGeometry, AreasNestInsideTheirParents) {
    for (int d = 1; d <= 3; ++d) {
        std::vector<int> covered;
        for (int s : sixlines_in_dozen(d)) {
            SCOPED_TRACE(s);
            const auto six = sixline_numbers(s);
            covered.insert(covered.end(), six.begin(), six.end());
            for (int base : corners_in_sixline(s)) {
                for (int n : corner_numbers_from_base(base)) {
                    EXPECT_NE(std::find(six.begin(), six.end(), n), six.end()) << n;
                }
            }
        }
        std::vector<int> dozen(12);
        std::ranges::generate(dozen, [n = 12 * d - 11]() mutable { return n++; });
        // Comparing whole vectors catches gaps, duplicates and wrong order at once; for d = 2 both
        // hold 13 to 24.
        EXPECT_EQ(covered, dozen);
        for (int n : dozen) {
            EXPECT_EQ(dozen_of(n), d);
        }
    }
}

}  // namespace
}  // namespace vantor::core
