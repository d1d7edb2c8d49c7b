// Generator states as the interpreter makes them, for the draws' tests.
#pragma once

#include "vantor/core/mersenne_twister.hpp"

#include <cstdint>

namespace vantor::core::testing_states {

// MT19937's own seeding; untwisted, as the interpreter leaves a seeded state.
inline mt_state init_genrand(std::uint32_t seed) {
    mt_state state{};
    state.words[0] = seed;
    for (std::uint32_t i = 1; i < mt_block_words; ++i) {
        const std::uint32_t previous = state.words[i - 1];
        state.words[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
    state.index = mt_block_words;
    return state;
}

// random.seed(n) for n below 2**32: MT19937's init_by_array on the one
// 32-bit chunk of n.
inline mt_state seeded(std::uint32_t seed) {
    mt_state state = init_genrand(19650218u);
    auto& mt = state.words;
    std::uint32_t i = 1;
    for (std::uint32_t k = mt_block_words; k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + seed;
        if (++i >= mt_block_words) {
            mt[0] = mt[mt_block_words - 1];
            i = 1;
        }
    }
    for (std::uint32_t k = mt_block_words - 1; k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - i;
        if (++i >= mt_block_words) {
            mt[0] = mt[mt_block_words - 1];
            i = 1;
        }
    }
    mt[0] = 0x80000000u;
    return state;
}

}  // namespace vantor::core::testing_states
