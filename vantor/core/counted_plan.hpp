// A run's amounts as whole counts, which the machine adds exactly and
// compares at once: counts of units when every amount is an int, counts of
// cents when every balance a run on doubles can reach is the double nearest
// some number of cents and each of its steps provably stays one.
#pragma once

#include "vantor/core/offline_amounts.hpp"
#include "vantor/core/progression.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace vantor::core {

// A balance kept as a whole count.
struct counted;

// One step of the progression on counts. The loop's two conditions, each
// monotone in the balance, become one range: the run stakes this step while
// lowest <= balance < target, that is while balance - lowest, unsigned, is
// below span.
struct counted_step {
    std::int64_t lowest;  // the least balance whose next stake leaves it at or above the floor
    std::uint64_t span;   // target - lowest, or 0 when no balance stakes this step
    // What a spin does to the balance: -stake on a miss, payout - stake on a
    // hit. Indexed by the hit, so that it is chosen without a branch.
    std::array<std::int64_t, 2> change;
};

// Whether a run at this balance stakes this step.
constexpr bool stakes(const counted_step& step, std::int64_t balance) {
    return static_cast<std::uint64_t>(balance - step.lowest) < step.span;
}

template <>
struct plan<counted> {
    std::int64_t start;   // the first balance
    std::int64_t target;  // the least balance at or above the goal
    std::array<counted_step, steps> at;
};

// An int plan in its own units: every operation is already one on counts.
plan<counted> in_units(const plan<std::int64_t>& amounts);

// A plan on doubles in cents, when a run on them provably gives the same
// comparisons at every spin; nothing otherwise (NaN, the infinities, amounts
// too large, payouts of half a cent or nearer to it than the balances the run
// can reach allow).
std::optional<plan<counted>> in_cents(const plan<double>& amounts);

}  // namespace vantor::core
