// The draw path on AVX-512 (the foundation's instructions), compiled for
// them alone.
#include "vantor/core/draw_kernel.hpp"

// g++ 12's own AVX-512 intrinsics read a deliberately undefined vector, and
// warn of it where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

namespace vantor::core {
namespace {

struct avx512_lanes {
    static constexpr std::uint32_t width = 16;

    // y's lowest bit is next's; a select and a masked xor.
    static void twist(std::uint32_t* word, const std::uint32_t* ahead) {
        const __m512i current = _mm512_loadu_si512(word);
        const __m512i next = _mm512_loadu_si512(word + 1);
        const __m512i far = _mm512_loadu_si512(ahead);
        const __m512i y = _mm512_ternarylogic_epi32(_mm512_set1_epi32(static_cast<int>(upper_mask)),
                                                    current, next, select);
        const __mmask16 odd = _mm512_test_epi32_mask(next, _mm512_set1_epi32(1));
        const __m512i shifted = _mm512_xor_si512(far, _mm512_srli_epi32(y, 1));
        _mm512_storeu_si512(word,
                            _mm512_mask_xor_epi32(shifted, odd, shifted,
                                                  _mm512_set1_epi32(static_cast<int>(matrix_a))));
    }

    static filter_bits filter(const std::uint32_t* words) {
        __m512i y = _mm512_loadu_si512(words);
        y = _mm512_xor_si512(y, _mm512_srli_epi32(y, 11));
        y = _mm512_ternarylogic_epi32(y, _mm512_slli_epi32(y, 7), _mm512_set1_epi32(0x9d2c5680),
                                      xor_and);
        y = _mm512_ternarylogic_epi32(y, _mm512_slli_epi32(y, 15),
                                      _mm512_set1_epi32(static_cast<int>(0xefc60000)), xor_and);
        const __m512i pockets = _mm512_srli_epi32(y, 26);
        const __mmask16 accepted =
            _mm512_cmplt_epu32_mask(pockets, _mm512_set1_epi32(static_cast<int>(accepted_below)));
        const __mmask16 covered = _mm512_test_epi32_mask(
            _mm512_srlv_epi32(
                _mm512_set1_epi32(static_cast<int>(covered_window)),
                _mm512_sub_epi32(pockets, _mm512_set1_epi32(static_cast<int>(lowest_covered)))),
            _mm512_set1_epi32(1));
        return {static_cast<std::uint32_t>(accepted), static_cast<std::uint32_t>(covered)};
    }

private:
    // Truth tables of three operands a, b, c: a ? b : c, and a ^ (b & c).
    static constexpr int select = 0xca;
    static constexpr int xor_and = 0x78;
};

}  // namespace

extern const draw_path avx512_draw_path{"avx512", twist_block<avx512_lanes>,
                                        filter_block<avx512_lanes>,
                                        play_runs_counting<popcount_ranks>};

}  // namespace vantor::core
