// randint(0, 36) draws from the interpreter's generator state, a block of
// words at a time: getrandbits(6), a word's top six bits, until below 37.
#pragma once

#include "vantor/core/mersenne_twister.hpp"
#include "vantor/core/progression.hpp"

#include <array>
#include <bit>
#include <cstdint>

namespace vantor::core {

class pocket_draws {
public:
    explicit pocket_draws(const mt_state& start) noexcept : state_(start) {}

    // The next pocket, 0..36.
    int next() noexcept {
        while (left_ == 0) {
            next_group();
        }
        const unsigned word = static_cast<unsigned>(std::countr_zero(left_));
        left_ &= left_ - 1;
        return pockets_[group_ * group_words + word];
    }

    // Calls spin(hit) for the coming draws, `hit` telling whether the pocket
    // drawn is a covered number, while spin returns true and fewer than
    // `budget` were drawn; `budget` is at least 1. Returns the draws made.
    // Inlined into its caller, whose loop state can then stay in registers.
    template <class Spin>
    std::uint32_t draw_while(std::uint32_t budget, Spin&& spin) noexcept;

    // The generator exactly as after the draws made so far.
    mt_state state() const noexcept;

private:
    static constexpr std::uint32_t group_words = 64;  // a group's words, one bit each in a mask
    static constexpr std::uint32_t groups = (mt_block_words + group_words - 1) / group_words;

    // Only when a draw is to be made and the group's accepted words are used
    // up, so that a twist is made no earlier than the interpreter makes it.
    void next_group() noexcept {
        if (group_ + 1 < groups) {
            ++group_;
            left_ = accepted_[group_];
        } else {
            refill();
        }
    }
    void refill() noexcept;

    mt_state state_;  // the words as after the last twist made; the start until the first draw
    // Of the block's words from the first not drawn before, bit w of group g
    // standing for word 64 g + w: those randint accepts, those of them whose
    // pocket is covered, and each word's pocket.
    std::array<std::uint64_t, groups> accepted_{};
    std::array<std::uint64_t, groups> covered_{};
    std::array<std::uint8_t, groups * group_words> pockets_{};
    // The group of the next draw, and its accepted words not drawn yet. The
    // group holds the last draw made, if any was: the state follows from it.
    std::uint32_t group_ = groups - 1;
    std::uint64_t left_ = 0;
};

template <class Spin>
std::uint32_t pocket_draws::draw_while(std::uint32_t budget, Spin&& spin) noexcept {
    std::uint32_t made = 0;
    std::uint64_t left = left_;
    for (;;) {
        while (left == 0) {
            next_group();
            left = left_;
        }
        const std::uint64_t covered = covered_[group_];
        do {
            // The lowest accepted word not drawn yet: no branch on the words.
            const std::uint64_t word = left & (0 - left);
            left ^= word;
            ++made;
            if (!spin((covered & word) != 0) || made == budget) {
                left_ = left;
                return made;
            }
        } while (left != 0);
        left_ = 0;
    }
}

}  // namespace vantor::core
