// What each set of instructions' draw path is made of, included only by the
// files that compile one path each. Everything here has internal linkage, so
// that no function compiled for wider instructions can stand in for the
// portable one at link time.
#pragma once

#include "vantor/core/counted_plan.hpp"
#include "vantor/core/native_spins.hpp"
#include "vantor/core/offline_run.hpp"
#include "vantor/core/pocket_draws.hpp"
#include "vantor/core/progression.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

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

// The covered numbers as the bits of one 32-bit word, from the least of
// them: a pocket is covered when this word, shifted right by the pocket less
// that least, ends in a one (a shift by 32 or more, or by a pocket below the
// least, which wraps around, gives 0).
constexpr std::uint32_t lowest_covered = static_cast<std::uint32_t>(std::countr_zero(covered_mask));
constexpr std::uint32_t covered_window = static_cast<std::uint32_t>(covered_mask >> lowest_covered);
static_assert((covered_mask >> lowest_covered) == covered_window);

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

// Lanes::filter(words) gives 16 words' accepted and covered bits; `chunks`
// of them make a group's masks.
template <class Lanes, std::uint32_t chunks>
void filter_group(const std::uint32_t* words, std::uint64_t& accepted, std::uint64_t& covered) {
    accepted = 0;
    covered = 0;
    for (std::uint32_t chunk = 0; chunk < chunks; ++chunk) {
        const auto [chunk_accepted, chunk_covered] = Lanes::filter(words + chunk * filter_words);
        accepted |= std::uint64_t{chunk_accepted} << (chunk * filter_words);
        covered |= std::uint64_t{chunk_covered} << (chunk * filter_words);
    }
}

// Every group is whole but the last.
template <class Lanes>
void filter_block(const std::uint32_t* words, block_masks& masks) {
    constexpr std::uint32_t last = mask_groups - 1;
    static_assert(group_words % filter_words == 0 && mt_block_words % filter_words == 0);
    for (std::uint32_t group = 0; group < last; ++group) {
        filter_group<Lanes, group_words / filter_words>(
            words + group * group_words, masks.accepted[group], masks.covered[group]);
    }
    filter_group<Lanes, (mt_block_words - last * group_words) / filter_words>(
        words + last * group_words, masks.accepted[last], masks.covered[last]);
}

struct filter_bits {
    std::uint32_t accepted;
    std::uint32_t covered;
};

// How many of a group's accepted words lie at or before each of its words:
// the spins of a streak are the difference of two. Without a popcount, a
// byte a word, made for each group.
class table_ranks {
public:
    explicit table_ranks(std::uint64_t accepted) {
        // Each byte's count of bits, then the counts of the bytes before it.
        std::uint64_t counts = accepted - ((accepted >> 1) & 0x5555555555555555u);
        counts = (counts & 0x3333333333333333u) + ((counts >> 2) & 0x3333333333333333u);
        counts = (counts + (counts >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        const std::uint64_t before = (counts * every_byte) << 8;
#if defined(__GNUC__)
#pragma GCC unroll 8
#endif
        for (std::uint32_t chunk = 0; chunk < 8; ++chunk) {
            const std::uint64_t ranks = prefix_counts[(accepted >> (8 * chunk)) & 0xff] +
                                        ((before >> (8 * chunk)) & 0xff) * every_byte;
            std::memcpy(&at_[8 * chunk], &ranks, sizeof ranks);
        }
    }

    std::uint32_t through(std::uint64_t words) const {
        return at_[static_cast<std::uint32_t>(std::countr_zero(words))];
    }
    std::uint32_t total() const { return at_[group_words - 1]; }

private:
    static constexpr std::uint64_t every_byte = 0x0101010101010101u;
    // Byte j of entry b: how many of b's bits 0..j are set.
    static constexpr std::array<std::uint64_t, 256> prefix_counts = [] {
        std::array<std::uint64_t, 256> table{};
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint64_t count = 0;
            for (std::uint32_t j = 0; j < 8; ++j) {
                count += (b >> j) & 1u;
                table[b] |= count << (8 * j);
            }
        }
        return table;
    }();

    std::array<std::uint8_t, group_words> at_;
};

// The same by the hardware popcount, for the files compiled for it.
class popcount_ranks {
public:
    explicit popcount_ranks(std::uint64_t accepted) : accepted_(accepted) {}

    std::uint32_t through(std::uint64_t words) const {
        return count(accepted_ & (words ^ (words - 1)));
    }
    std::uint32_t total() const { return count(accepted_); }

private:
    static std::uint32_t count(std::uint64_t x) {
#if defined(_MSC_VER)
        return static_cast<std::uint32_t>(__popcnt64(x));
#else
        return static_cast<std::uint32_t>(__builtin_popcountll(x));
#endif
    }

    std::uint64_t accepted_;
};

// The most hits a fresh run needs for its hits to be told by a select.
constexpr std::int64_t few_hits_most = 12;

constexpr bool affordable(const streak& played, std::int64_t balance) {
    return static_cast<std::uint64_t>(balance - played.lowest) < played.span;
}

// The most misses of a row, 1 to `most`, that are affordable from `balance`,
// the first being so. Each is affordable only if the one before it is, so
// halving steps find the last, with no branch to mispredict.
inline std::uint32_t affordable_misses(const streak* missed, std::uint32_t most,
                                       std::int64_t balance) {
    std::uint32_t found = 1;
    for (std::uint32_t step = longest_streak / 2; step != 0; step /= 2) {
        const std::uint32_t next = found + step;
        const bool further =
            next <= most && affordable(missed[next <= most ? next : most], balance);
        found = further ? next : found;
    }
    return found;
}

// The group's accepted words after the first `drawn` of them, fewer than all:
// from the first word whose rank passes `drawn`, found by halving steps.
template <class Ranks>
std::uint64_t accepted_from(const Ranks& ranks, std::uint64_t accepted, std::uint32_t drawn) {
    std::uint32_t first = 0;
    for (std::uint32_t step = group_words / 2; step != 0; step /= 2) {
        first =
            ranks.through(std::uint64_t{1} << (first + step - 1)) <= drawn ? first + step : first;
    }
    return accepted & (~std::uint64_t{0} << first);
}

}  // namespace

// Runs a streak at a time: the misses up to a hit and the hit, or the misses
// up to the group's end, in one step where the streak's table says every
// stake of it is affordable from the balance it starts at. A streak that is
// not stakes what it can afford, after which its run ends; a hit settled on
// doubles is settled so. A twist only when a draw needs it.
template <class Ranks, bool select_restart>
std::uint32_t pocket_draws::streak_loop(run<counted>& state, std::uint32_t budget,
                                        run_tally& tally) noexcept {
    if (budget == 0) {
        return 0;
    }
    const plan<counted>& amounts = *state.amounts_;
    const counted_step* at = amounts.at.data();
    const streak_tables& streaks = amounts.streaks;
    const streak* const from_first = streaks.ending_in_hit(0, amounts.at);
    std::int64_t balance = state.balance_;
    const std::int64_t start = amounts.start;
    const std::int64_t target = amounts.target;
    std::uint32_t step = state.step_;
    // The spins still to make, below zero once a streak ran past the budget;
    // and their number when a fresh run started.
    std::int64_t to_make = budget;
    std::int64_t fresh_at = std::numeric_limits<std::int64_t>::min();
    // A run that stakes no more has ended, having won at or above its
    // target; a fresh one follows unless enough have ended. A fresh run
    // stakes at least once.
    std::uint32_t wins = 0;  // of runs ended in a streak's hit
    std::uint32_t runs_left = tally.wanted - tally.ended;
    const auto goes_on = [&] {
        if (stakes(at[step], balance)) {
            return true;
        }
        tally.won += balance >= target ? 1 : 0;
        ++tally.ended;
        if (--runs_left == wins) {
            return false;
        }
        balance = start;
        step = 0;
        fresh_at = to_make;
        return true;
    };
    // The group's words from the first not drawn: `from` those accepted, of
    // which `hits` the covered ones not drawn yet; `drawn` the group's
    // accepted words before the first not drawn.
    std::uint64_t covered = masks_.covered[group_];
    Ranks ranks(masks_.accepted[group_]);
    std::uint64_t from = 0;
    std::uint64_t hits = 0;
    std::uint32_t drawn = 0;
    const streak* hits_from = nullptr;
    const auto start_from = [&](std::uint64_t words) {
        from = words;
        hits = from & covered;
        drawn = from != 0 ? ranks.through(from) - 1 : ranks.total();
        hits_from = streaks.ending_in_hit(step, amounts.at);
    };
    // The accepted words not drawn yet: `from` but those up to the last hit drawn.
    const auto left = [&] {
        const std::uint64_t hits_drawn = from & covered & ~hits;
        return hits_drawn == 0 ? from : from & ~(~std::uint64_t{0} >> std::countl_zero(hits_drawn));
    };
    start_from(left_);
    for (;;) {
        std::uint32_t spins = 0;
        if (hits != 0) [[likely]] {
            const std::uint32_t reached = ranks.through(hits);
            spins = reached - drawn;
            const streak& played = hits_from[spins];
            if (affordable(played, balance)) [[likely]] {
                // A hit that reaches the target ends its run, won, and a
                // fresh one starts.
                const std::int64_t after = balance + played.change;
                const bool won = after >= target;
                step = 0;
                hits_from = from_first;
                drawn = reached;
                hits &= hits - 1;
                to_make -= spins;
                wins += won ? 1u : 0u;
                if constexpr (select_restart) {
                    // No branch on the outcome: the balance is selected. The
                    // first test, which the second implies, keeps compilers
                    // from branching on it to make the second.
                    if (runs_left - wins < group_words && wins == runs_left) [[unlikely]] {
                        balance = after;
                        break;
                    }
                    balance = won ? start : after;
                    if (to_make <= 0) [[unlikely]] {
                        fresh_at = won ? to_make : fresh_at;
                        break;
                    }
                } else {
                    if (wins == runs_left) [[unlikely]] {
                        balance = after;
                        break;
                    }
                    balance = won ? start : after;
                    fresh_at = won ? to_make : fresh_at;
                    if (to_make <= 0) [[unlikely]] {
                        break;
                    }
                }
                continue;
            }
        } else {
            spins = ranks.total() - drawn;
            // The streak goes on into the next group of the block, when it
            // can be played whole to that group's first hit: the misses are
            // counted there as drawn before its first word (modulo 2^32).
            if (group_ + 1 < mask_groups && masks_.covered[group_ + 1] != 0) {
                Ranks next(masks_.accepted[group_ + 1]);
                const std::uint32_t crossing = spins + next.through(masks_.covered[group_ + 1]);
                if (crossing <= longest_streak && affordable(hits_from[crossing], balance)) {
                    ++group_;
                    covered = masks_.covered[group_];
                    ranks = next;
                    from = masks_.accepted[group_];
                    hits = covered;
                    drawn = 0u - spins;
                    continue;
                }
            }
            const streak& missed = streaks.misses(step, amounts.at)[spins];
            if (spins == 0 || affordable(missed, balance)) {
                balance += missed.change;
                step = static_cast<std::uint32_t>(step_after_misses(step, spins));
                to_make -= spins;
                from = 0;
                if (to_make <= 0 || !goes_on()) {
                    break;
                }
                next_group();
                covered = masks_.covered[group_];
                ranks = Ranks(masks_.accepted[group_]);
                start_from(left_);
                continue;
            }
        }
        // A run that has ended before the streak gives it to a fresh one.
        if (!stakes(at[step], balance)) {
            if (!goes_on()) {
                break;
            }
            hits_from = from_first;
            continue;
        }
        // The run stakes as many of the streak's spins as it can afford.
        const streak* missed = streaks.misses(step, amounts.at);
        const std::uint32_t staked = affordable_misses(missed, spins, balance);
        if (staked == spins && hits != 0) {
            // All of them: the hit is settled on doubles.
            balance += missed[spins - 1].change;
            step = static_cast<std::uint32_t>(step_after_misses(step, spins - 1));
            balance = settled_hit(at[step], balance - at[step].stake);
            step = 0;
            drawn += spins;
            hits &= hits - 1;
            hits_from = from_first;
            to_make -= spins;
        } else {
            // Misses up to the first stake it cannot afford, which ends it.
            balance += missed[staked].change;
            step = static_cast<std::uint32_t>(step_after_misses(step, staked));
            to_make -= staked;
            start_from(accepted_from(ranks, masks_.accepted[group_], drawn + staked));
            if (!goes_on()) {
                break;
            }
            hits_from = from_first;
        }
        if (to_make <= 0) {
            break;
        }
    }
    // A run that the last spin ended is counted with it.
    if (wins < runs_left) {
        goes_on();
    }
    tally.ended += wins;
    tally.won += wins;
    left_ = left();
    state.balance_ = balance;
    state.step_ = step;
    tally.fresh_run = to_make == fresh_at;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(budget) - to_make);
}

// Whether a hit ends its run is a coin a branch predictor cannot call when
// a fresh run's hits at the first step win it in a few of them; when they
// win it at once, or need many, it calls it well and a branch is cheaper.
template <class Ranks>
std::uint32_t pocket_draws::play_streaks(run<counted>& state, std::uint32_t budget,
                                         run_tally& tally) noexcept {
    const plan<counted>& amounts = *state.amounts_;
    const std::int64_t gain = amounts.at[0].payout - amounts.at[0].stake;
    const std::int64_t short_by = amounts.target - amounts.start;
    const bool few_hits = gain > 0 && short_by > gain && short_by <= few_hits_most * gain;
    return few_hits ? streak_loop<Ranks, true>(state, budget, tally)
                    : streak_loop<Ranks, false>(state, budget, tally);
}

namespace {

// A path's play_runs, counting with its Ranks.
template <class Ranks>
std::uint32_t play_runs_counting(pocket_draws& draws, run<counted>& state, std::uint32_t budget,
                                 run_tally& tally) {
    return draws.play_streaks<Ranks>(state, budget, tally);
}

}  // namespace
}  // namespace vantor::core
