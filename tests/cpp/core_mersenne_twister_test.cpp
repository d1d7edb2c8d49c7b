#include "tests/cpp/seeded_state.hpp"
#include "vantor/core/mersenne_twister.hpp"
#include "vantor/core/pocket_draws.hpp"
#include "vantor/core/progression.hpp"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

using testing_states::init_genrand;
using testing_states::seeded;

// The fixtures below come from CPython 3.12:
//
//   import random
//   def digest(values):
//       h = 0
//       for v in values:
//           h = (h * 1000003 + v) % 2**64
//       return h
//   def start(blocks, index):
//       random.seed(20240601)
//       if blocks:  # twist that many times, then go on from index in the last block
//           for _ in range(624 * (blocks - 1) + 1):
//               random.getrandbits(32)
//           version, state, gauss = random.getstate()
//           random.setstate((version, state[:624] + (index,), gauss))
//   start(blocks, index)
//   pockets = [random.randint(0, 36) for _ in range(draws)]
//   print(hex(digest(pockets)), hex(digest(random.getstate()[1])))
//
// The state's digest runs over its 624 words and then its index.
constexpr std::uint32_t fixture_seed = 20240601;

std::uint64_t digest(const std::vector<int>& pockets) {
    std::uint64_t h = 0;
    for (const int pocket : pockets) {
        h = h * 1000003u + static_cast<std::uint64_t>(pocket);
    }
    return h;
}

std::uint64_t digest(const mt_state& state) {
    std::uint64_t h = 0;
    for (const std::uint32_t word : state.words) {
        h = h * 1000003u + word;
    }
    return h * 1000003u + state.index;
}

mt_state start(int blocks, std::uint32_t index) {
    mt_state state = seeded(fixture_seed);
    for (int b = 0; b < blocks; ++b) {
        offered_draw_paths()[0]->twist(state.words.data());
    }
    state.index = index;
    return state;
}

TEST(PocketDraws, DrawAndLeaveTheStateAsTheInterpretersRandint) {
    const struct {
        int blocks;
        std::uint32_t index;
        int draws;
        std::uint64_t pockets;
        std::uint64_t state;
    } cases[] = {
        // As seeded: untwisted, index 624.
        {0, 624, 0, 0x0, 0x94280e06bd98b461},
        {0, 624, 1, 0x7, 0xfe52c47ec65886df},
        // Draw 356 takes word 623: the state stays that block at index 624,
        // and only draw 357 twists again.
        {0, 624, 356, 0x7fab6dce375209d4, 0xfe52c47ec658894e},
        {0, 624, 357, 0x0b42250a346d3a92, 0x2392c9e3d883980b},
        {0, 624, 5000, 0x902b197111ad3e53, 0x620b6d37f0b84252},
        // Twisted once, then set to index 0, 7 or 624 of that block.
        {1, 0, 0, 0x0, 0xfe52c47ec65886de},
        {1, 0, 1000, 0xea59132d04fb9f6c, 0x6e8c4135a855c5f9},
        {1, 7, 1000, 0x94e99ed0db20d73d, 0x6e8c4135a855c5fe},
        {1, 624, 1000, 0x23b6929e541d9898, 0x1d4587207ec55add},
        // Words 622 and 623 of the fifth block are rejected: the first draw
        // takes them and twists.
        {5, 622, 1, 0x13, 0x1cf5e4367a72b698},
        {5, 622, 1000, 0x14abe118cd69a886, 0xe7c53020dbeac11f},
    };
    for (const auto& c : cases) {
        for (const draw_path* path : offered_draw_paths()) {
            SCOPED_TRACE(testing::Message() << path->name << ": blocks " << c.blocks << ", index "
                                            << c.index << ", draws " << c.draws);
            mt_state drawn = start(c.blocks, c.index);
            pocket_draws draws(drawn.words, drawn.index, *path);
            std::vector<int> pockets;
            for (int d = 0; d < c.draws; ++d) {
                pockets.push_back(draws.next());
            }
            EXPECT_EQ(digest(pockets), c.pockets);
            EXPECT_EQ(digest(draws.state()), c.state);
        }
    }
}

TEST(PocketDraws, FirstPocketsAfterSeeding) {
    mt_state drawn = seeded(fixture_seed);
    pocket_draws draws(drawn.words, drawn.index);
    std::vector<int> pockets;
    for (int d = 0; d < 12; ++d) {
        pockets.push_back(draws.next());
    }
    EXPECT_EQ(pockets, (std::vector<int>{7, 29, 26, 30, 16, 15, 27, 20, 12, 27, 34, 24}));
}

TEST(PocketDraws, StateBeforeAnyDrawIsTheStart) {
    for (const auto& [blocks, index] : {std::pair{0, 624u}, {1, 0u}, {1, 300u}, {1, 624u}}) {
        SCOPED_TRACE(testing::Message() << "blocks " << blocks << ", index " << index);
        const mt_state begin = start(blocks, index);
        mt_state drawn = begin;
        const mt_state now = pocket_draws(drawn.words, drawn.index).state();
        EXPECT_EQ(now.words, begin.words);
        EXPECT_EQ(now.index, begin.index);
    }
}

// Every bit of the words, which the pockets' six bits cannot vouch for, on
// every path this processor runs.
TEST(DrawPaths, TwistAsStdMt19937) {
    for (const draw_path* path : offered_draw_paths()) {
        SCOPED_TRACE(path->name);
        std::mt19937 reference;  // seeded by init_genrand(5489)
        mt_state state = init_genrand(5489);
        for (int block = 0; block < 3; ++block) {
            path->twist(state.words.data());
            for (const std::uint32_t word : state.words) {
                ASSERT_EQ(tempered(word), reference());
            }
        }
    }
}

// Each word's bits against its own pocket, on random words.
TEST(DrawPaths, FilterMarksAcceptedAndCoveredPockets) {
    std::mt19937 words_source(20241225);
    std::array<std::uint32_t, mt_block_words> words{};
    for (std::uint32_t& word : words) {
        word = static_cast<std::uint32_t>(words_source());
    }
    for (const draw_path* path : offered_draw_paths()) {
        SCOPED_TRACE(path->name);
        block_masks masks{};
        path->filter(words.data(), masks);
        for (std::uint32_t i = 0; i < mask_groups * group_words; ++i) {
            const std::uint32_t pocket = i < mt_block_words ? tempered(words[i]) >> 26 : 64;
            const std::uint64_t bit = std::uint64_t{1} << (i % group_words);
            ASSERT_EQ((masks.accepted[i / group_words] & bit) != 0, pocket < 37) << "word " << i;
            ASSERT_EQ((masks.covered[i / group_words] & bit) != 0, is_covered(pocket))
                << "word " << i;
        }
    }
}

}  // namespace
}  // namespace vantor::core
