#include "vantor/core/counted_plan.hpp"

#include <cmath>
#include <cstddef>

namespace vantor::core {
namespace {

// Why a run on doubles follows its counts of cents exactly.
//
// Every balance count k a run reaches stays within 2^48: it starts within
// amount_limit, stakes only from a balance between two thresholds within
// amount_limit, and a stake or payout moves it by at most step_limit.
// cents(k) = k / 100.0, the double nearest k/100 (k converts exactly and the
// quotient is rounded once), is below 2^42 and so within 2^-12 of k/100.
//
// - A stake: the balance becomes round(cents(k) - cents(s), 2). The
//   difference, below 2^43, is rounded within 2^-11 once more, so it lies
//   within 2^-12 + 2^-12 + 2^-11 = 2^-10 of (k - s)/100: a hundred times it
//   is within 0.1 of the integer k - s, and round(x, 2), which rounds x's
//   exact binary value, gives cents(k - s).
// - A payout p: 100 p = c + f with c an integer and |f| at most
//   payout_margin plus the product's own rounding (2^-8 below 2^46). The
//   sum cents(k) + p lies within 2^-12 + 2^-11 of k/100 + p, so a hundred
//   times it is within 0.4 + 0.004 + 0.074 < 0.5 of k + c: round(x, 2) gives
//   cents(k + c).
// - The comparisons cents(k) - bet >= floor and cents(k) < target: cents(k)
//   grows with k and a rounded difference with its first operand, so each
//   changes once along the counts. Its threshold is found by evaluating the
//   very double comparison at neighbouring counts.
//
// A zero balance may be -0.0 on doubles: it compares and computes as 0.0 in
// every step above, so its sign is never seen.
constexpr std::int64_t amount_limit = std::int64_t{1} << 47;
constexpr std::int64_t step_limit = std::int64_t{1} << 46;
constexpr double payout_margin = 0.4;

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
    for (std::size_t step = 0; step < steps; ++step) {
        const double bet = amounts.bet[step];
        const std::optional<std::int64_t> stake = count_of(amounts.stake[step], step_limit);
        const double payout = amounts.payout[step] * 100.0;
        if (!stake || !within(bet, step_limit) || !within(amounts.payout[step], step_limit)) {
            return std::nullopt;
        }
        const double payout_count = std::round(payout);
        if (!(std::fabs(payout - payout_count) <= payout_margin)) {
            return std::nullopt;
        }
        const double floor = amounts.floor;
        const std::optional<std::int64_t> lowest = threshold(
            (floor + bet) * 100.0, [&](std::int64_t count) { return cents(count) - bet >= floor; });
        if (!lowest) {
            return std::nullopt;
        }
        counts.at[step] =
            range_of(*lowest, *target, *stake, static_cast<std::int64_t>(payout_count));
    }
    return counts;
}

}  // namespace vantor::core
