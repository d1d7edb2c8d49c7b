// word_floor WORDS [REPEAT]: how long each draw path this processor runs
// takes to twist WORDS words (rounded up to whole blocks) and filter their
// pockets, the floor under the cost of the draws. Each of REPEAT runs (7 by
// default) starts from the same state; prints, a line a path, the median
// seconds and a checksum of the masks, which keeps any block from being left
// out.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "bench/floor_program.hpp"
#include "vantor/core/mersenne_twister.hpp"
#include "vantor/core/pocket_draws.hpp"

namespace {

using vantor::core::block_masks;
using vantor::core::draw_path;
using vantor::core::mt_block_words;
using vantor::core::mt_state;

// Any state of nonzero words would do.
mt_state start_state() {
    mt_state state{};
    for (std::uint32_t i = 0; i < mt_block_words; ++i) {
        state.words[i] = 2654435761u * (i + 1);
    }
    return state;
}

std::uint64_t make_blocks(const draw_path& path, std::uint64_t blocks) {
    mt_state state = start_state();
    block_masks masks{};
    std::uint64_t checksum = 0;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        path.twist(state.words.data());
        path.filter(state.words.data(), masks);
        checksum ^= masks.accepted[b % masks.accepted.size()] ^ masks.covered[0];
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
    for (const draw_path* path : vantor::core::offered_draw_paths()) {
        std::uint64_t checksum = 0;
        const double median = floor_program::median_seconds(
            given->repeat, [&] { return make_blocks(*path, blocks); }, checksum);
        std::printf("path=%s words=%" PRIu64 " repeat=%" PRIu64
                    " median_s=%.9f checksum=0x%016" PRIx64 "\n",
                    path->name, blocks * mt_block_words, given->repeat, median, checksum);
    }
    return 0;
}
