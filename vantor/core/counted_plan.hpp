// A run's amounts as whole counts, which the machine adds exactly and
// compares at once: counts of units when every amount is an int, counts of
// cents when every balance a run on doubles can reach is the double nearest
// some number of cents and each of its steps provably stays one.
#pragma once

#include "vantor/core/offline_amounts.hpp"
#include "vantor/core/progression.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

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
    std::int64_t stake;
    std::int64_t payout;  // a hit's count, unless it is settled on doubles
    // A payout at or too near an odd half cent: which cent the sum rounds to
    // depends on the balance's own binary error, so a hit here is settled by
    // the doubles' round(balance + payout, 2), whose result is a count again.
    bool settled_on_doubles;
    double payout_amount;
};

// Whether a run at this balance stakes this step.
constexpr bool stakes(const counted_step& step, std::int64_t balance) {
    return static_cast<std::uint64_t>(balance - step.lowest) < step.span;
}

// A streak of spins from one step, all staked: `spins - 1` misses and then a
// hit, or `spins` misses. Every stake of it is affordable exactly when the
// balance the streak starts from lies in one range; and it changes the
// balance by one amount.
struct streak {
    std::int64_t lowest;  // the range, as in counted_step
    std::uint64_t span;   // 0 also for a hit that is settled on doubles
    std::int64_t change;
};

// The longest streak in one step: a group's words.
inline constexpr std::uint32_t longest_streak = 64;

// The streaks from each step of a plan, indexed by their spins (at 0, none);
// a step's filled when a run first starts a streak there: most start at the
// first step only, and a short call fills no more than it plays. On the
// heap, being large.
class streak_tables {
public:
    streak_tables();

    using steps_of_plan = std::array<counted_step, steps>;

    const streak* ending_in_hit(std::uint32_t step, const steps_of_plan& at) const {
        if (((filled_ >> step) & 1u) == 0) [[unlikely]] {
            fill(step, at);
        }
        return &ending_in_hit_[step * row];
    }
    const streak* misses(std::uint32_t step, const steps_of_plan& at) const {
        ending_in_hit(step, at);
        return &misses_[step * row];
    }

private:
    static constexpr std::uint32_t row = longest_streak + 1;

    void fill(std::uint32_t step, const steps_of_plan& at) const;

    mutable std::uint32_t filled_ = 0;  // a bit a step
    std::unique_ptr<streak[]> ending_in_hit_;
    std::unique_ptr<streak[]> misses_;
};

template <>
struct plan<counted> {
    std::int64_t start;   // the first balance
    std::int64_t target;  // the least balance at or above the goal
    std::array<counted_step, steps> at;
    streak_tables streaks;
};

// An int plan in its own units: every operation is already one on counts.
plan<counted> in_units(const plan<std::int64_t>& amounts);

// A plan on doubles in cents, when a run on them provably gives the same
// comparisons at every spin; nothing otherwise (NaN, the infinities, amounts
// too large).
std::optional<plan<counted>> in_cents(const plan<double>& amounts);

// How a simulated run is played natively: on whole counts wherever they are
// exact, on the interpreter's doubles otherwise.
using native_plan = std::variant<plan<counted>, plan<double>>;

// The plan of a run on these arguments, or nothing when native arithmetic
// could part from the interpreter's (see interpreter_amounts).
std::optional<native_plan> make_plan(money base_unit, money initial_balance, money goal,
                                     money max_loss);

// The balance after a hit at `step`, from the balance its stake left.
std::int64_t settled_hit(const counted_step& step, std::int64_t staked);

}  // namespace vantor::core
