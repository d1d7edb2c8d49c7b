#include "vantor/core/mersenne_twister.hpp"

namespace vantor::core {
namespace {

constexpr std::uint32_t shift_words = 397;
constexpr std::uint32_t matrix_a = 0x9908b0df;
constexpr std::uint32_t upper_mask = 0x80000000;
constexpr std::uint32_t lower_mask = 0x7fffffff;

// MATRIX_A selected by a mask rather than from a table, so that the loops
// vectorise.
constexpr std::uint32_t twisted(std::uint32_t word, std::uint32_t next, std::uint32_t ahead) {
    const std::uint32_t y = (word & upper_mask) | (next & lower_mask);
    return ahead ^ (y >> 1) ^ ((0u - (y & 1u)) & matrix_a);
}

void twist(std::array<std::uint32_t, mt_block_words>& mt) {
    constexpr std::uint32_t n = mt_block_words;
    constexpr std::uint32_t m = shift_words;
    // g++ -O2 vectorises only loops that leave no remainder: the first run's
    // last three words go on their own.
    constexpr std::uint32_t lanes = 4;  // words in a 128-bit vector
    std::uint32_t k = 0;
    for (; k < (n - m) / lanes * lanes; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m]);
    }
    for (; k < n - m; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m]);
    }
    for (; k < n - 1; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m - n]);
    }
    mt[n - 1] = twisted(mt[n - 1], mt[0], mt[m - 1]);
}

}  // namespace

std::uint32_t take_block(mt_state& state) noexcept {
    std::uint32_t first = state.index;
    if (first == mt_block_words) {
        twist(state.words);
        first = 0;
    }
    state.index = mt_block_words;
    return first;
}

mt_outputs next_block(mt_state& state) noexcept {
    mt_outputs block;
    block.first = take_block(state);
    for (std::uint32_t i = 0; i < mt_block_words; ++i) {
        block.outputs[i] = tempered(state.words[i]);
    }
    return block;
}

}  // namespace vantor::core
