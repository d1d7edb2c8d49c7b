// The draw path on AVX2, compiled for it alone.
#include "vantor/core/draw_kernel.hpp"

#include <immintrin.h>

namespace vantor::core {
namespace {

// Supplies the eight-lane steps that the kernel's block loops are instantiated with. twist()
// advances eight state words in place, and filter() turns sixteen words into two 16-bit masks by
// way of two bits_of() calls. The state itself stays untempered, since bits_of() tempers only its
// own copy.
struct avx2_lanes {
    static constexpr std::uint32_t width = 8;

    static void twist(std::uint32_t* word, const std::uint32_t* ahead) {
        const __m256i current = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word));
        // Reads one word past the eight being written, and before the store, so the last lane
        // still sees its neighbour's old value.
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word + 1));
        const __m256i far = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ahead));
        const __m256i y = _mm256_or_si256(
            _mm256_and_si256(current, _mm256_set1_epi32(static_cast<int>(upper_mask))),
            _mm256_and_si256(next, _mm256_set1_epi32(static_cast<int>(lower_mask))));
        // Spreads the lowest bit over the lane: odd y gives 0xffffffff, which keeps matrix_a, and
        // even y gives 0.
        const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(y, 31), 31);
        const __m256i result =
            _mm256_xor_si256(_mm256_xor_si256(far, _mm256_srli_epi32(y, 1)),
                             _mm256_and_si256(odd, _mm256_set1_epi32(static_cast<int>(matrix_a))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(word), result);
    }

    // Eight words' accepted and covered bits.
    static std::uint32_t bits_of(const std::uint32_t* words, std::uint32_t& covered) {
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
        y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
        y = _mm256_xor_si256(
            y, _mm256_and_si256(_mm256_slli_epi32(y, 7), _mm256_set1_epi32(0x9d2c5680)));
        y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15),
                                                 _mm256_set1_epi32(static_cast<int>(0xefc60000))));
        // The top six bits, 0 to 63, so the signed comparison below is right. Tempering's final
        // xor with y >> 18 is left out because it changes only the low 14 bits, which this shift
        // drops.
        const __m256i pockets = _mm256_srli_epi32(y, 26);
        const __m256i accepted =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(accepted_below)), pockets);
        // The per-lane shift yields 0 for counts of 32 or more, which a plain C++ shift would
        // leave undefined.
        const __m256i shifted = _mm256_srlv_epi32(
            _mm256_set1_epi32(static_cast<int>(covered_window)),
            _mm256_sub_epi32(pockets, _mm256_set1_epi32(static_cast<int>(lowest_covered))));
        // The movemask collects sign bits, so the lowest bit is first moved up to bit 31.
        covered = static_cast<std::uint32_t>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_slli_epi32(shifted, 31))));
        return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(accepted)));
    }

    static filter_bits filter(const std::uint32_t* words) {
        std::uint32_t covered_first = 0;
        std::uint32_t covered_second = 0;
        const std::uint32_t first = bits_of(words, covered_first);
        const std::uint32_t second = bits_of(words + 8, covered_second);
        // Bit i belongs to words[i]: a second half of 0x01 lands as 0x100, word 8.
        return {first | (second << 8), covered_first | (covered_second << 8)};
    }
};

}  // namespace

// A namespace-scope const is internal by default; extern lets the path list in another file link
// to it.
extern const draw_path avx2_draw_path{"avx2", twist_block<avx2_lanes>, filter_block<avx2_lanes>,
                                      play_runs_counting<popcount_ranks>};

}  // namespace vantor::core
