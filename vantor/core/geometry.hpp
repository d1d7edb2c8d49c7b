// Numbering of the table areas the strategy bets on: sides, dozens, streets,
// sixlines and corners of a European layout (numbers 1..36 in twelve rows of
// three; 0 belongs to no area).
#pragma once

#include <array>
#include <vector>

namespace vantor::core {

// 19..36.
bool is_high(int n);
// 1..18.
bool is_low(int n);
// 1, 2 or 3; 0 for a number in no dozen.
int dozen_of(int n);

// The row s: 3s-2, 3s-1, 3s. No range check.
std::array<int, 3> street_numbers(int s);
// Streets s and s+1, ascending. No range check.
std::array<int, 6> sixline_numbers(int s);
// The two non-overlapping sixlines of dozen d, lower first; empty for a d
// outside 1..3.
std::vector<int> sixlines_in_dozen(int d);
// Bases of the two corners lying wholly inside sixline s. No range check.
std::array<int, 2> corners_in_sixline(int s);
// The square c, c+1, c+3, c+4. No range check.
std::array<int, 4> corner_numbers_from_base(int c);

}  // namespace vantor::core
