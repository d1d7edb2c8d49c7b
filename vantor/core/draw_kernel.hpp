// What each set of instructions' draw path is made of, included only by the
// files that compile one path each. Everything here has internal linkage, so
// that no function compiled for wider instructions can stand in for the
// portable one at link time.
#pragma once

#include "vantor/core/pocket_draws.hpp"
#include "vantor/core/progression.hpp"

#include <cstdint>

namespace vantor::core {
namespace {

constexpr std::uint32_t shift_words = 397;
constexpr std::uint32_t matrix_a = 0x9908b0df;
constexpr std::uint32_t upper_mask = 0x80000000;
constexpr std::uint32_t lower_mask = 0x7fffffff;
constexpr std::uint32_t accepted_below = 37;
constexpr std::uint32_t filter_words = 16;  // the words one call of a path's filter takes

constexpr std::uint32_t twisted(std::uint32_t word, std::uint32_t next, std::uint32_t ahead) {
    const std::uint32_t y = (word & upper_mask) | (next & lower_mask);
    return ahead ^ (y >> 1) ^ ((0u - (y & 1u)) & matrix_a);
}

// The covered numbers as bits: those below 32, and those from 32 on.
constexpr std::uint32_t covered_low = static_cast<std::uint32_t>(covered_mask);
constexpr std::uint32_t covered_high = static_cast<std::uint32_t>(covered_mask >> 32);

// Lanes::twist(word) twists Lanes::width words at `word` in place. A vector
// reads only words not yet written, or written before it (the second run
// reads 227 words back); the rest goes a word at a time.
template <class Lanes>
void twist_block(std::uint32_t* mt) {
    constexpr std::uint32_t n = mt_block_words;
    constexpr std::uint32_t m = shift_words;
    constexpr std::uint32_t width = Lanes::width;
    std::uint32_t k = 0;
    for (; k + width <= n - m; k += width) {
        Lanes::twist(mt + k, mt + k + m);
    }
    for (; k < n - m; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m]);
    }
    for (; k + width <= n - 1; k += width) {
        Lanes::twist(mt + k, mt + k + m - n);
    }
    for (; k < n - 1; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m - n]);
    }
    mt[n - 1] = twisted(mt[n - 1], mt[0], mt[m - 1]);
}

// Lanes::filter(words) gives 16 words' accepted and covered bits; `chunks`
// of them make a group's masks.
template <class Lanes, std::uint32_t chunks>
void filter_group(const std::uint32_t* words, std::uint64_t& accepted, std::uint64_t& covered) {
    accepted = 0;
    covered = 0;
    for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
        const auto [chunk_accepted, chunk_covered] = Lanes::filter(words + chunk * filter_words);
        accepted |= std::uint64_t{chunk_accepted} << (chunk * filter_words);
        covered |= std::uint64_t{chunk_covered} << (chunk * filter_words);
    }
}

// Every group is whole but the last.
template <class Lanes>
void filter_block(const std::uint32_t* words, block_masks& masks) {
    constexpr std::uint32_t last = mask_groups - 1;
    static_assert(group_words % filter_words == 0 && mt_block_words % filter_words == 0);
    for (std::uint32_t group = 0; group < last; ++group) {
        filter_group<Lanes, group_words / filter_words>(
            words + group * group_words, masks.accepted[group], masks.covered[group]);
    }
    filter_group<Lanes, (mt_block_words - last * group_words) / filter_words>(
        words + last * group_words, masks.accepted[last], masks.covered[last]);
}

struct filter_bits {
    std::uint32_t accepted;
    std::uint32_t covered;
};

}  // namespace
}  // namespace vantor::core
