// The SSE2 draw path with SSSE3's byte shuffles and the hardware popcount,
// compiled for them alone.
#include "vantor/core/draw_kernel.hpp"
#include "vantor/core/sse2_lanes.hpp"

#include <tmmintrin.h>

#include <array>
#include <cstdint>

namespace vantor::core {
namespace {

// A pocket (below 64) is covered when its row, picked by its low four bits,
// has bit pocket / 16 set: two byte shuffles for sixteen words.
struct ssse3_lanes : sse2_lanes {
    static filter_bits filter(const std::uint32_t* words) {
        const __m128i bytes = pockets(words);
        const __m128i row =
            _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(rows.data())),
                             _mm_and_si128(bytes, _mm_set1_epi8(15)));
        const __m128i bit =
            _mm_shuffle_epi8(_mm_setr_epi8(1, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                             _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(3)));
        const __m128i covered = _mm_cmpeq_epi8(_mm_and_si128(row, bit), bit);
        return {accepted(bytes), static_cast<std::uint32_t>(_mm_movemask_epi8(covered))};
    }

    alignas(16) static constexpr std::array<std::uint8_t, 16> rows = [] {
        std::array<std::uint8_t, 16> by_low_bits{};
        for (const int number : covered_numbers) {
            by_low_bits[static_cast<std::size_t>(number & 15)] |=
                static_cast<std::uint8_t>(1u << (number >> 4));
        }
        return by_low_bits;
    }();
};

}  // namespace

extern const draw_path ssse3_draw_path{"ssse3", twist_block<ssse3_lanes>, filter_block<ssse3_lanes>,
                                       play_runs_counting<popcount_ranks>};

}  // namespace vantor::core
