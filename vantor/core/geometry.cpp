/*
 * Closed-form arithmetic on the layout's numbers, with no state; a sixline is named by its upper
 * street, so the sixline formulas build on the street one.
 */
#include "vantor/core/geometry.hpp"

namespace vantor::core {

bool is_high(int n) { return 19 <= n && n <= 36; }

bool is_low(int n) { return 1 <= n && n <= 18; }

int dozen_of(int n) {
    if (n < 1 || n > 36) {
        return 0;
    }
    // Counting from zero keeps 12 in dozen 1 (11 / 12 + 1) and puts 13 in dozen 2.
    return (n - 1) / 12 + 1;
}

std::array<int, 3> street_numbers(int s) { return {3 * s - 2, 3 * s - 1, 3 * s}; }

std::array<int, 6> sixline_numbers(int s) {
    const auto first = street_numbers(s);
    const auto second = street_numbers(s + 1);
    return {first[0], first[1], first[2], second[0], second[1], second[2]};
}

std::vector<int> sixlines_in_dozen(int d) {
    if (d < 1 || d > 3) {
        return {};
    }
    // Dozen d spans streets 4d-3 .. 4d; its sixlines start on the odd ones.
    return {4 * d - 3, 4 * d - 1};
}

std::array<int, 2> corners_in_sixline(int s) { return {3 * s - 2, 3 * s - 1}; }

std::array<int, 4> corner_numbers_from_base(int c) { return {c, c + 1, c + 3, c + 4}; }

}  // namespace vantor::core
