#include "vantor/core/mersenne_twister.hpp"
#include "vantor/core/pocket_draws.hpp"

#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

// MT19937's own seeding; untwisted, as the interpreter leaves a seeded state.
mt_state init_genrand(std::uint32_t seed) {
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
mt_state seeded(std::uint32_t seed) {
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
        next_block(state);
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
        SCOPED_TRACE(testing::Message()
                     << "blocks " << c.blocks << ", index " << c.index << ", draws " << c.draws);
        pocket_draws draws(start(c.blocks, c.index));
        std::vector<int> pockets;
        for (int d = 0; d < c.draws; ++d) {
            pockets.push_back(draws.next());
        }
        EXPECT_EQ(digest(pockets), c.pockets);
        EXPECT_EQ(digest(draws.state()), c.state);
    }
}

TEST(PocketDraws, FirstPocketsAfterSeeding) {
    pocket_draws draws(seeded(fixture_seed));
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
        const mt_state now = pocket_draws(begin).state();
        EXPECT_EQ(now.words, begin.words);
        EXPECT_EQ(now.index, begin.index);
    }
}

// Every bit of the words, which the pockets' six bits cannot vouch for.
TEST(NextBlock, GivesTheWordsOfStdMt19937) {
    std::mt19937 reference;  // seeded by init_genrand(5489)
    mt_state state = init_genrand(5489);
    for (int block = 0; block < 3; ++block) {
        const mt_outputs got = next_block(state);
        EXPECT_EQ(got.first, 0u);
        EXPECT_EQ(state.index, mt_block_words);
        for (const std::uint32_t word : got.outputs) {
            ASSERT_EQ(word, reference());
        }
    }
}

}  // namespace
}  // namespace vantor::core
