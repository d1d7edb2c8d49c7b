// What each set of instructions' draw path is made of, included only by the
// files that compile one path each. Everything here has internal linkage, so
// that no function compiled for wider instructions can stand in for the
// portable one at link time.
#pragma once

#include "vantor/core/counted_plan.hpp"
#include "vantor/core/native_spins.hpp"
#include "vantor/core/offline_run.hpp"
#include "vantor/core/pocket_draws.hpp"

#include <cstdint>

namespace vantor::core {
namespace {

constexpr std::uint32_t shift_words = 397;
constexpr std::uint32_t matrix_a = 0x9908b0df;
constexpr std::uint32_t upper_mask = 0x80000000;
constexpr std::uint32_t lower_mask = 0x7fffffff;
constexpr std::uint32_t accepted_below = 37;
constexpr std::uint32_t filter_words = 16;  // the words one call of a path's filter takes

constexpr std::uint32_t twisted(std::uint32_t word, std::uint32_t next, std::uint32_t ahead) {
    const std::uint32_t y = (word & upper_mask) | (next & lower_mask);
    return ahead ^ (y >> 1) ^ ((0u - (y & 1u)) & matrix_a);
}

// The covered numbers as bits: those below 32, and those from 32 on.
constexpr std::uint32_t covered_low = static_cast<std::uint32_t>(covered_mask);
constexpr std::uint32_t covered_high = static_cast<std::uint32_t>(covered_mask >> 32);

// Lanes::twist(word) twists Lanes::width words at `word` in place. A vector
// reads only words not yet written, or written before it (the second run
// reads 227 words back); the rest goes a word at a time.
template <class Lanes>
void twist_block(std::uint32_t* mt) {
    constexpr std::uint32_t n = mt_block_words;
    constexpr std::uint32_t m = shift_words;
    constexpr std::uint32_t width = Lanes::width;
    std::uint32_t k = 0;
    for (; k + width <= n - m; k += width) {
        Lanes::twist(mt + k, mt + k + m);
    }
    for (; k < n - m; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m]);
    }
    for (; k + width <= n - 1; k += width) {
        Lanes::twist(mt + k, mt + k + m - n);
    }
    for (; k < n - 1; ++k) {
        mt[k] = twisted(mt[k], mt[k + 1], mt[k + m - n]);
    }
    mt[n - 1] = twisted(mt[n - 1], mt[0], mt[m - 1]);
}

// Lanes::filter(words) gives 16 words' accepted and covered bits.
template <class Lanes>
void filter_block(const std::uint32_t* words, block_masks& masks) {
    for (std::uint32_t group = 0; group < mask_groups; ++group) {
        std::uint64_t accepted = 0;
        std::uint64_t covered = 0;
        for (std::uint32_t word = group * group_words;
             word < (group + 1) * group_words && word < mt_block_words; word += filter_words) {
            const auto [chunk_accepted, chunk_covered] = Lanes::filter(words + word);
            accepted |= std::uint64_t{chunk_accepted} << (word % group_words);
            covered |= std::uint64_t{chunk_covered} << (word % group_words);
        }
        masks.accepted[group] = accepted;
        masks.covered[group] = covered;
    }
}

struct filter_bits {
    std::uint32_t accepted;
    std::uint32_t covered;
};

}  // namespace

// A miss streak and the hit that ends it in one step, where the streak's
// table says every stake of it is affordable from the balance it starts at
// and its hit is settled on counts; else a spin at a time, until the run has
// ended or is past the streak's trouble. A twist only when a draw needs it.
template <class Count>
std::uint32_t pocket_draws::play_streaks(run<counted>& state, std::uint32_t budget,
                                         run_tally& tally) noexcept {
    if (budget == 0) {
        return 0;
    }
    const plan<counted>& amounts = *state.amounts_;
    const counted_step* at = amounts.at.data();
    const streak_tables& streaks = amounts.streaks;
    std::int64_t balance = state.balance_;
    std::uint32_t step = state.step_;
    std::uint32_t made = 0;
    bool fresh = false;
    std::uint64_t left = left_;
    // A run that stakes no more has ended, having won at or above its
    // target; a fresh one follows unless enough have ended.
    const auto goes_on = [&] {
        while (!stakes(at[step], balance)) {
            tally.won += balance >= amounts.target ? 1 : 0;
            if (++tally.ended >= tally.wanted) {
                return false;
            }
            balance = amounts.start;
            step = 0;
            fresh = true;
        }
        return true;
    };
    for (;;) {
        if (left == 0) {
            if (made >= budget || !goes_on()) {
                break;
            }
            next_group();
            left = left_;
            continue;
        }
        const std::uint64_t covered = masks_.covered[group_];
        const std::uint64_t hits = left & covered;
        if (hits != 0) {
            const std::uint64_t hit = hits & (0 - hits);
            const std::uint32_t spins = Count::of(left & (hit - 1)) + 1;
            const streak& played = streaks.ending_in_hit(
                step, amounts.at)[(spins < longest_streak ? spins : longest_streak) - 1];
            if (spins <= longest_streak &&
                static_cast<std::uint64_t>(balance - played.lowest) < played.span) {
                balance += played.change;
                step = 0;
                left &= (0 - hit) << 1;
                made += spins;
                fresh = false;
                if (made >= budget) {
                    break;
                }
                continue;
            }
        } else {
            const std::uint32_t spins = Count::of(left);
            const streak& played = streaks.misses(
                step, amounts.at)[(spins < longest_streak ? spins : longest_streak) - 1];
            if (spins <= longest_streak &&
                static_cast<std::uint64_t>(balance - played.lowest) < played.span) {
                balance += played.change;
                step = static_cast<std::uint32_t>(step_after_misses(step, spins));
                left = 0;
                made += spins;
                fresh = false;
                continue;
            }
        }
        // A spin at a time, by the run's own steps, up to the streak's hit,
        // the group's end or the run's; a fresh run goes back to streaks.
        bool enough = false;
        run<counted> spinning(amounts);
        spinning.balance_ = balance;
        spinning.step_ = step;
        for (;;) {
            if (!stake_next(spinning)) {
                balance = spinning.balance_;
                step = spinning.step_;
                enough = !goes_on();
                break;
            }
            const std::uint64_t word = left & (0 - left);
            left ^= word;
            ++made;
            fresh = false;
            spinning.settle((covered & word) != 0);
            if ((covered & word) != 0 || left == 0 || made >= budget) {
                balance = spinning.balance_;
                step = spinning.step_;
                break;
            }
        }
        if (enough || made >= budget) {
            break;
        }
    }
    // A run that the last spin ended is counted with it.
    if (tally.ended < tally.wanted) {
        goes_on();
    }
    left_ = left;
    state.balance_ = balance;
    state.step_ = step;
    tally.fresh_run = fresh;
    return made;
}

}  // namespace vantor::core
