#include "vantor/core/counted_plan.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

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
constexpr std::int64_t amount_limit = std::int64_t{1} << 47;
constexpr std::int64_t step_limit = std::int64_t{1} << 46;

// 0.5 - 3uR, exactly: 3R is below 2^50, and the difference is a multiple of
// 2^-53 between 0.4 and 0.5.
double payout_margin(std::int64_t bound) {
    return 0.5 - 3.0 * std::ldexp(static_cast<double>(bound), -53);
}

double cents(std::int64_t count) { return static_cast<double>(count) / 100.0; }

bool within(double amount, std::int64_t limit) {
    // False for NaN and the infinities as well.
    return std::fabs(amount) * 100.0 <= static_cast<double>(limit);
}

// The count k with cents(k) == amount, if there is one within the limit.
std::optional<std::int64_t> count_of(double amount, std::int64_t limit) {
    if (!within(amount, limit)) {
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
            if (count < -amount_limit || count > amount_limit) {
                return std::nullopt;
            }
            return count;
        }
    }
    return std::nullopt;
}

// The least balance from which the run can stake this step, on `amounts`'s
// target count: the range of counted_step.
counted_step range_of(std::int64_t lowest, std::int64_t target, std::int64_t stake,
                      std::int64_t payout) {
    const std::uint64_t span =
        target > lowest ? static_cast<std::uint64_t>(target - lowest) : std::uint64_t{0};
    return counted_step{lowest, span, {-stake, payout - stake}};
}

}  // namespace

plan<counted> in_units(const plan<std::int64_t>& amounts) {
    plan<counted> counts{amounts.start, amounts.target, {}};
    for (std::size_t step = 0; step < steps; ++step) {
        // balance - bet >= floor, exactly, in ints.
        counts.at[step] = range_of(amounts.floor + amounts.bet[step], amounts.target,
                                   amounts.stake[step], amounts.payout[step]);
    }
    return counts;
}

std::optional<plan<counted>> in_cents(const plan<double>& amounts) {
    const std::optional<std::int64_t> start = count_of(amounts.start, amount_limit);
    if (!start || !within(amounts.floor, amount_limit) || !within(amounts.target, amount_limit)) {
        return std::nullopt;
    }
    const double target_amount = amounts.target;
    const std::optional<std::int64_t> target = threshold(
        target_amount * 100.0, [&](std::int64_t count) { return cents(count) >= target_amount; });
    if (!target) {
        return std::nullopt;
    }
    plan<counted> counts{*start, *target, {}};
    std::int64_t bound = 0;
    for (std::size_t step = 0; step < steps; ++step) {
        const double bet = amounts.bet[step];
        const std::optional<std::int64_t> stake = count_of(amounts.stake[step], step_limit);
        if (!stake || !within(bet, step_limit) || !within(amounts.payout[step], step_limit)) {
            return std::nullopt;
        }
        const auto payout = static_cast<std::int64_t>(std::round(amounts.payout[step] * 100.0));
        const double floor = amounts.floor;
        const std::optional<std::int64_t> lowest = threshold(
            (floor + bet) * 100.0, [&](std::int64_t count) { return cents(count) - bet >= floor; });
        if (!lowest) {
            return std::nullopt;
        }
        counts.at[step] = range_of(*lowest, *target, *stake, payout);
        bound = std::max(bound, std::max(std::abs(*lowest), std::abs(*target)) + std::abs(*stake) +
                                    std::abs(payout) + 1);
    }
    const double margin = payout_margin(bound);
    for (const double payout : amounts.payout) {
        const double scaled = payout * 100.0;
        if (!(std::fabs(scaled - std::round(scaled)) <= margin)) {
            return std::nullopt;
        }
    }
    return counts;
}

}  // namespace vantor::core
