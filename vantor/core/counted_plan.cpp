#include "vantor/core/counted_plan.hpp"

#include "vantor/core/round2.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vantor::core {
namespace {

// Why a run on doubles follows its counts of cents exactly.
//
// The plan's bound R holds everything its arithmetic meets: a run stakes
// step j only from a balance k with lowest_j <= k < target, so
// R = max_j(max(|lowest_j|, |target|) + |s_j| + |c_j|) + 1 bounds |k| + |s_j|
// and |k - s_j| + |c_j| + 1 for every stake s_j and payout count c_j. The
// amounts' limits keep R within 2^48 + 1. cents(k) = k / 100.0 is the double
// nearest k/100 (k converts exactly, the quotient is rounded once), and a
// rounding errs by at most u = 2^-53 times the value. In cents:
//
// - A stake: the balance becomes round(cents(k) - cents(s), 2). The two
//   operands err by u|k| and u|s|, the difference's rounding by
//   u(|k| + |s|)(1 + u): a hundred times it is within (2 + u)uR < 3uR < 0.1
//   of the integer k - s, and round(x, 2), which rounds x's exact binary
//   value, gives cents(k - s).
// - A payout p to the balance k a stake left: 100 p is within u(|c| + 1) of
//   its double, which lies within the margin 0.5 - 3uR of the integer c. The
//   sum cents(k) + p errs by u|k| in its operand and by
//   u(|k| + |c| + 1)(1 + u) in its rounding, so a hundred times it is within
//   0.5 - 3uR + (2 + u)uR < 0.5 of k + c: round(x, 2) gives cents(k + c).
//   A payout outside the margin (at or near an odd half cent) has no such
//   c: its hits are settled by that very round(cents(k) + p, 2), which is
//   the double nearest some count of cents, within one of k + c.
// - The comparisons cents(k) - bet >= floor and cents(k) < target: cents(k)
//   grows with k and a rounded difference with its first operand, so each
//   changes once along the counts. Its threshold is found by evaluating the
//   very double comparison at neighbouring counts.
//
// The margin follows the bound: 0.5 - 3.4e-4 for balances up to 10^12 cents,
// 0.45 near 2^47 with ordinary stakes, never below 0.4.
//
// A zero balance may be -0.0 on doubles: it compares and computes as 0.0 in
// every step above, so its sign is never seen.
constexpr std::int64_t cents_limit = std::int64_t{1} << 47;
constexpr std::int64_t step_cents_limit = std::int64_t{1} << 46;

// 0.5 - 3uR, exactly: 3R is below 2^50, and the difference is a multiple of
// 2^-53 between 0.4 and 0.5.
double payout_margin(std::int64_t bound) {
    return 0.5 - 3.0 * std::ldexp(static_cast<double>(bound), -53);
}

double cents(std::int64_t count) { return static_cast<double>(count) / 100.0; }

bool within_cents(double amount, std::int64_t limit) {
    // False for NaN and the infinities as well.
    return std::fabs(amount) * 100.0 <= static_cast<double>(limit);
}

// The count k with cents(k) == amount, if there is one within the limit.
std::optional<std::int64_t> count_of(double amount, std::int64_t limit) {
    if (!within_cents(amount, limit)) {
        return std::nullopt;
    }
    const auto count = static_cast<std::int64_t>(std::round(amount * 100.0));
    if (cents(count) != amount) {
        return std::nullopt;
    }
    return count;
}

// The least count within the limit at which `holds` (false, then true along
// the counts) holds, looked for next to the guess, which the product's
// rounding leaves at most one count off. Nothing when it lies elsewhere.
template <class Holds>
std::optional<std::int64_t> threshold(double guess, Holds holds) {
    constexpr std::int64_t reach = 2;
    const auto near = static_cast<std::int64_t>(std::ceil(guess));
    for (std::int64_t count = near - reach; count <= near + reach; ++count) {
        if (holds(count) && !holds(count - 1)) {
            if (count < -cents_limit || count > cents_limit) {
                return std::nullopt;
            }
            return count;
        }
    }
    return std::nullopt;
}

// The step's range, on the plan's target count.
counted_step step_of(std::int64_t lowest, std::int64_t target, std::int64_t stake,
                     std::int64_t payout) {
    const std::uint64_t span =
        target > lowest ? static_cast<std::uint64_t>(target - lowest) : std::uint64_t{0};
    return counted_step{lowest, span, stake, payout, false, 0.0};
}

}  // namespace

streak_tables::streak_tables()
    : ending_in_hit_(new streak[steps * row]), misses_(new streak[steps * row]) {}

// A streak's range is the intersection of its stakes' ranges, each moved up
// by what the streak staked before it.
void streak_tables::fill(std::uint32_t first, const steps_of_plan& at) const {
    std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t above = std::numeric_limits<std::int64_t>::max();
    std::int64_t staked = 0;
    bool affordable = true;
    std::size_t next = first;
    streak* ending_in_hit = &ending_in_hit_[first * row];
    streak* misses = &misses_[first * row];
    ending_in_hit[0] = misses[0] = streak{0, 0, 0};
    for (std::uint32_t spins = 1; spins <= longest_streak; ++spins) {
        const counted_step& step = at[next];
        next = step_after_miss(next);
        affordable = affordable && step.span != 0;
        lowest = std::max(lowest, step.lowest + staked);
        above = std::min(above, step.lowest + static_cast<std::int64_t>(step.span) + staked);
        staked += step.stake;
        const std::uint64_t span = affordable && above > lowest
                                       ? static_cast<std::uint64_t>(above - lowest)
                                       : std::uint64_t{0};
        misses[spins] = streak{lowest, span, -staked};
        ending_in_hit[spins] =
            streak{lowest, step.settled_on_doubles ? 0 : span, step.payout - staked};
    }
    filled_ |= 1u << first;
}

plan<counted> in_units(const plan<std::int64_t>& amounts) {
    plan<counted> counts{amounts.start, amounts.target, {}, {}};
    for (std::size_t step = 0; step < steps; ++step) {
        // balance - bet >= floor, exactly, in ints.
        counts.at[step] = step_of(amounts.floor + amounts.bet[step], amounts.target,
                                  amounts.stake[step], amounts.payout[step]);
    }
    return counts;
}

std::optional<plan<counted>> in_cents(const plan<double>& amounts) {
    const std::optional<std::int64_t> start = count_of(amounts.start, cents_limit);
    if (!start || !within_cents(amounts.floor, cents_limit) ||
        !within_cents(amounts.target, cents_limit)) {
        return std::nullopt;
    }
    const double target_amount = amounts.target;
    const std::optional<std::int64_t> target = threshold(
        target_amount * 100.0, [&](std::int64_t count) { return cents(count) >= target_amount; });
    if (!target) {
        return std::nullopt;
    }
    plan<counted> counts{*start, *target, {}, {}};
    std::int64_t bound = 0;
    for (std::size_t step = 0; step < steps; ++step) {
        const double bet = amounts.bet[step];
        const std::optional<std::int64_t> stake = count_of(amounts.stake[step], step_cents_limit);
        if (!stake || !within_cents(bet, step_cents_limit) ||
            !within_cents(amounts.payout[step], step_cents_limit)) {
            return std::nullopt;
        }
        const auto payout = static_cast<std::int64_t>(std::round(amounts.payout[step] * 100.0));
        const double floor = amounts.floor;
        const std::optional<std::int64_t> lowest = threshold(
            (floor + bet) * 100.0, [&](std::int64_t count) { return cents(count) - bet >= floor; });
        if (!lowest) {
            return std::nullopt;
        }
        counts.at[step] = step_of(*lowest, *target, *stake, payout);
        // A payout settled on doubles lands a count either side of its own.
        bound = std::max(bound, std::max(std::abs(*lowest), std::abs(*target)) + std::abs(*stake) +
                                    std::abs(payout) + 2);
    }
    const double margin = payout_margin(bound);
    for (std::size_t step = 0; step < steps; ++step) {
        const double payout = amounts.payout[step];
        const double scaled = payout * 100.0;
        if (!(std::fabs(scaled - std::round(scaled)) <= margin)) {
            counts.at[step].settled_on_doubles = true;
            counts.at[step].payout_amount = payout;
        }
    }
    return counts;
}

std::optional<native_plan> make_plan(money base_unit, money initial_balance, money goal,
                                     money max_loss) {
    const std::optional<interpreter_plan> amounts =
        interpreter_amounts(base_unit, initial_balance, goal, max_loss);
    if (!amounts) {
        return std::nullopt;
    }
    if (const auto* whole = std::get_if<plan<std::int64_t>>(&*amounts)) {
        return in_units(*whole);
    }
    const auto& doubles = std::get<plan<double>>(*amounts);
    if (std::optional<plan<counted>> counts = in_cents(doubles)) {
        return std::move(*counts);
    }
    return doubles;
}

std::int64_t settled_hit(const counted_step& step, std::int64_t staked) {
    if (!step.settled_on_doubles) {
        return staked + step.payout;
    }
    // round(balance + payout, 2) is the double nearest some count of cents.
    return static_cast<std::int64_t>(
        std::round(round2(cents(staked) + step.payout_amount) * 100.0));
}

}  // namespace vantor::core
