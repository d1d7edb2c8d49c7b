// SSE2's twist and filter, which every x86-64 processor runs, for the files
// of the paths built on them; internal linkage, as in the draw kernel.
#pragma once

#include "vantor/core/draw_kernel.hpp"

#include <emmintrin.h>

#include <cstddef>
#include <utility>

namespace vantor::core {
namespace {

constexpr std::size_t covered_count = covered_numbers.size();

struct sse2_lanes {
    static constexpr std::uint32_t width = 4;

    static void twist(std::uint32_t* word, const std::uint32_t* ahead) {
        const __m128i current = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word + 1));
        const __m128i far = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ahead));
        const __m128i y =
            _mm_or_si128(_mm_and_si128(current, _mm_set1_epi32(static_cast<int>(upper_mask))),
                         _mm_and_si128(next, _mm_set1_epi32(static_cast<int>(lower_mask))));
        const __m128i odd = _mm_srai_epi32(_mm_slli_epi32(y, 31), 31);
        const __m128i result =
            _mm_xor_si128(_mm_xor_si128(far, _mm_srli_epi32(y, 1)),
                          _mm_and_si128(odd, _mm_set1_epi32(static_cast<int>(matrix_a))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(word), result);
    }

    // The top six bits of four words' outputs (tempered's last step leaves
    // the top fourteen as they are).
    static __m128i pockets_of(const std::uint32_t* words) {
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
        y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
        y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), _mm_set1_epi32(0x9d2c5680)));
        y = _mm_xor_si128(
            y, _mm_and_si128(_mm_slli_epi32(y, 15), _mm_set1_epi32(static_cast<int>(0xefc60000))));
        return _mm_srli_epi32(y, 26);
    }

    // Sixteen words' pockets, a byte each.
    static __m128i pockets(const std::uint32_t* words) {
        const __m128i low = _mm_packs_epi32(pockets_of(words), pockets_of(words + 4));
        const __m128i high = _mm_packs_epi32(pockets_of(words + 8), pockets_of(words + 12));
        return _mm_packus_epi16(low, high);
    }

    static std::uint32_t accepted(__m128i pockets) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_cmplt_epi8(pockets, _mm_set1_epi8(static_cast<char>(accepted_below)))));
    }

    // Covered, against each covered number.
    static filter_bits filter(const std::uint32_t* words) {
        const __m128i bytes = pockets(words);
        return {accepted(bytes), static_cast<std::uint32_t>(_mm_movemask_epi8(
                                     covered(bytes, std::make_index_sequence<covered_count>())))};
    }

    // Spelled out, so that each number's bytes are a constant.
    template <std::size_t... number>
    static __m128i covered(__m128i bytes, std::index_sequence<number...>) {
        __m128i any = _mm_setzero_si128();
        ((any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(
                                                            covered_numbers[number]))))),
         ...);
        return any;
    }
};

}  // namespace
}  // namespace vantor::core
