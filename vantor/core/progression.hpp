// The simulated play: eight single numbers covered on every spin, and the
// multipliers of the base unit that each covered number stakes, one step
// further after every miss.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantor::core {

inline constexpr std::array<int, 8> covered_numbers{8, 11, 17, 20, 27, 30, 31, 34};

inline constexpr std::array<std::int64_t, 27> progression{
    1,  1,  1,  1,  2,  2,  3,   4,   5,   6,   8,   10,  13, 17,
    22, 29, 37, 48, 62, 80, 104, 134, 173, 224, 290, 375, 485};

inline constexpr std::size_t steps = progression.size();

inline constexpr std::uint64_t covered_mask = [] {
    std::uint64_t mask = 0;
    for (int number : covered_numbers) {
        mask |= std::uint64_t{1} << number;
    }
    return mask;
}();

// The wheel's numbers are 0..36; anything else is simply not covered.
constexpr bool is_covered(long long number) {
    return number >= 0 && number < 64 && ((covered_mask >> number) & 1) != 0;
}

// The step after some misses in a row. A run that misses on the last step
// starts the progression again rather than reading past its end.
constexpr std::size_t step_after_misses(std::size_t step, std::size_t misses) {
    return (step + misses) % steps;
}

constexpr std::size_t step_after_miss(std::size_t step) { return step_after_misses(step, 1); }

}  // namespace vantor::core
