// randint(0, 36) draws from the interpreter's generator state, a block of
// words at a time: getrandbits(6), a word's top six bits, until below 37.
#pragma once

#include "vantor/core/mersenne_twister.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace vantor::core {

template <class Number>
class run;
struct counted;
struct run_tally;
class pocket_draws;

inline constexpr std::uint32_t group_words = 64;  // a group's words, one bit each in a mask
inline constexpr std::uint32_t mask_groups = (mt_block_words + group_words - 1) / group_words;

// Of a block's words, bit w of group g standing for word 64 g + w: those
// randint accepts, and those of them whose pocket is covered.
struct block_masks {
    std::array<std::uint64_t, mask_groups> accepted;
    std::array<std::uint64_t, mask_groups> covered;
};

// The draws' work on one set of the processor's instructions.
struct draw_path {
    const char* name;
    // A used-up block's words become the next block's.
    void (*twist)(std::uint32_t* words);
    void (*filter)(const std::uint32_t* words, block_masks& masks);
    // pocket_draws::play_runs on these instructions.
    std::uint32_t (*play_runs)(pocket_draws& draws, run<counted>& state, std::uint32_t budget,
                               run_tally& tally);
};

// The paths this build has and this processor runs, the portable one first.
std::span<const draw_path* const> offered_draw_paths();

// The fastest of them, unless the environment variable VANTOR_DRAW_PATH
// names another of them (for measuring).
const draw_path& chosen_draw_path();

class pocket_draws {
public:
    // Draws from a generator's words and index, twisting the words where
    // they lie, as the generator would: they stay there, and are no one
    // else's, until the draws are done.
    pocket_draws(std::span<std::uint32_t, mt_block_words> words, std::uint32_t index,
                 const draw_path& path = chosen_draw_path()) noexcept
        : path_(&path), words_(words.data()), index_(index) {}

    // The next pocket, 0..36.
    int next() noexcept {
        while (left_ == 0) {
            next_group();
        }
        const auto word = static_cast<std::uint32_t>(std::countr_zero(left_));
        left_ &= left_ - 1;
        return static_cast<int>(tempered(words_[group_ * group_words + word]) >> 26);
    }

    // The generator's index after the draws made so far; its words are
    // those drawn from, as the last twist left them.
    std::uint32_t index() const noexcept;
    // The generator exactly as after the draws made so far.
    mt_state state() const noexcept;

    // Whole runs of a counted plan one after another: the run in `state`
    // goes on, and each that ends is counted in `tally` and followed by a
    // fresh one, until `tally.wanted` have ended or at least `budget` spins
    // were made (a streak of misses ends first). A fresh run of the plan must
    // stake at least once. Returns the spins made; `state` holds the run in
    // progress, or the last one ended.
    std::uint32_t play_runs(run<counted>& state, std::uint32_t budget, run_tally& tally) noexcept {
        return path_->play_runs(*this, state, budget, tally);
    }

    // The loop of play_runs, for each path's own instructions: for a group's
    // accepted words, Ranks(accepted).through(words) counts those at or
    // before the lowest of `words`, and total() all of them.
    template <class Ranks>
    std::uint32_t play_streaks(run<counted>& state, std::uint32_t budget,
                               run_tally& tally) noexcept;

private:
    // play_streaks, a hit's end of its run told by a select or by a branch.
    template <class Ranks, bool select_restart>
    std::uint32_t streak_loop(run<counted>& state, std::uint32_t budget, run_tally& tally) noexcept;

    // Only when a draw is to be made and the group's accepted words are used
    // up, so that a twist is made no earlier than the interpreter makes it.
    void next_group() noexcept {
        if (group_ + 1 < mask_groups) {
            ++group_;
            left_ = masks_.accepted[group_];
        } else {
            refill();
        }
    }
    void refill() noexcept;

    const draw_path* path_;
    std::uint32_t* words_;
    std::uint32_t index_;  // the start's until the first draw, then past the block
    block_masks masks_{};  // of the block's words from the first not drawn before
    // The group of the next draw, and its accepted words not drawn yet. The
    // group holds the last draw made, if any was: the state follows from it.
    std::uint32_t group_ = mask_groups - 1;
    std::uint64_t left_ = 0;
};

}  // namespace vantor::core
