// word_floor WORDS [REPEAT]: how long the generator takes to make WORDS words
// (rounded up to whole blocks), the floor under the cost of the pockets
// filtered from them. Each of REPEAT runs (7 by default) starts from the same
// state; prints the median seconds and a checksum of the words, which keeps
// any from being left unmade.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "bench/floor_program.hpp"
#include "vantor/core/mersenne_twister.hpp"

namespace {

using vantor::core::mt_block_words;
using vantor::core::mt_state;

// Any state of nonzero words would do: MT19937's init_genrand(5489).
mt_state start_state() {
    mt_state state{};
    state.words[0] = 5489;
    for (std::uint32_t i = 1; i < mt_block_words; ++i) {
        const std::uint32_t previous = state.words[i - 1];
        state.words[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
    state.index = mt_block_words;
    return state;
}

// From a used-up state every block is a fresh one of 624 words.
std::uint32_t make_blocks(std::uint64_t blocks) {
    mt_state state = start_state();
    std::uint32_t checksum = 0;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        for (const std::uint32_t word : vantor::core::next_block(state).outputs) {
            checksum ^= word;
        }
    }
    return checksum;
}

}  // namespace

int main(int argc, char** argv) {
    const auto given = floor_program::parse(argc, argv);
    if (!given) {
        std::fprintf(stderr, "usage: word_floor WORDS [REPEAT]\n");
        return 2;
    }
    const std::uint64_t blocks = (given->count - 1) / mt_block_words + 1;
    std::uint32_t checksum = 0;
    const double median =
        floor_program::median_seconds(given->repeat, [&] { return make_blocks(blocks); }, checksum);
    std::printf("words=%" PRIu64 " repeat=%" PRIu64 " median_s=%.9f checksum=0x%08" PRIx32 "\n",
                blocks * mt_block_words, given->repeat, median, checksum);
    return 0;
}
