#include "vantor/core/pocket_draws.hpp"

#include <emmintrin.h>

namespace vantor::core {
namespace {

// The filter works on SSE2, which every x86-64 processor has and every
// compiler for it offers as intrinsics.
constexpr unsigned pocket_bits = 6;
constexpr std::uint32_t pockets = 37;
constexpr std::uint32_t chunk_words = 16;  // a 128-bit vector of their pockets, a byte each

// Of 16 words, the pockets (stored), and as 16-bit masks those accepted and
// those covered.
struct chunk_masks {
    std::uint32_t accepted;
    std::uint32_t covered;
};

// The top six bits of four words' outputs (tempered's last step leaves the
// top fourteen as they are).
__m128i pockets_of(const __m128i* words) {
    __m128i y = _mm_loadu_si128(words);
    y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
    y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), _mm_set1_epi32(0x9d2c5680)));
    y = _mm_xor_si128(
        y, _mm_and_si128(_mm_slli_epi32(y, 15), _mm_set1_epi32(static_cast<int>(0xefc60000))));
    return _mm_srli_epi32(y, 32 - pocket_bits);
}

chunk_masks filter_chunk(const std::uint32_t* words, std::uint8_t* pocket_bytes) {
    const auto* in = reinterpret_cast<const __m128i*>(words);
    const __m128i low = _mm_packs_epi32(pockets_of(in), pockets_of(in + 1));
    const __m128i high = _mm_packs_epi32(pockets_of(in + 2), pockets_of(in + 3));
    const __m128i bytes = _mm_packus_epi16(low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pocket_bytes), bytes);
    const __m128i accepted = _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(pockets)));
    __m128i covered = _mm_setzero_si128();
    for (int number : covered_numbers) {
        covered =
            _mm_or_si128(covered, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(number))));
    }
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(accepted)),
            static_cast<std::uint32_t>(_mm_movemask_epi8(covered))};
}

}  // namespace

// A block may hold no accepted word (the rest of a block started late): the
// next draw then goes on to the block after it, as the interpreter's does.
void pocket_draws::refill() noexcept {
    const std::uint32_t first = take_block(state_);
    constexpr std::uint32_t chunks = mt_block_words / chunk_words;
    accepted_ = {};
    covered_ = {};
    for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
        const std::uint32_t word = chunk * chunk_words;
        const chunk_masks masks = filter_chunk(&state_.words[word], &pockets_[word]);
        const unsigned shift = word % group_words;
        accepted_[word / group_words] |= std::uint64_t{masks.accepted} << shift;
        covered_[word / group_words] |= std::uint64_t{masks.covered} << shift;
    }
    // Words drawn before take no part.
    for (std::uint32_t group = 0; group * group_words < first; ++group) {
        const std::uint32_t drawn = first - group * group_words;
        const std::uint64_t keep = drawn >= group_words ? 0 : ~std::uint64_t{0} << drawn;
        accepted_[group] &= keep;
        covered_[group] &= keep;
    }
    group_ = 0;
    left_ = accepted_[0];
}

mt_state pocket_draws::state() const noexcept {
    mt_state now = state_;
    // The group's words drawn so far; none only before the first draw.
    const std::uint64_t drawn = accepted_[group_] & ~left_;
    if (drawn != 0) {
        now.index = group_ * group_words + static_cast<std::uint32_t>(std::bit_width(drawn));
    }
    return now;
}

}  // namespace vantor::core
