// One simulated run on native numbers: the same operations, in the same
// order and types, as the interpreter makes on the arguments.
#pragma once

#include "vantor/core/counted_plan.hpp"
#include "vantor/core/offline_amounts.hpp"
#include "vantor/core/round2.hpp"

#include <cstddef>
#include <cstdint>

namespace vantor::core {

class pocket_draws;

// "yes", "no", or neither (limits that do not compare as numbers do).
enum class outcome { yes, no, neither };

// round(x, 2) leaves an int as it is.
constexpr std::int64_t round2(std::int64_t whole) { return whole; }

// A spin's steps, in their order: while the run goes_on(), stake(), spin the
// wheel, settle(hit). This is the half before the wheel turns: whether the run
// stakes again, its stake taken if so. Every way of spinning goes through it.
template <class Run>
bool stake_next(Run& run) {
    if (!run.goes_on()) {
        return false;
    }
    run.stake();
    return true;
}

// The run between spins, so that whoever draws can drive it (stake_next, then
// settle).
template <class Number>
class run {
public:
    explicit run(const plan<Number>& amounts) : amounts_(amounts), balance_(amounts.start) {}

    // The loop's two conditions, the first tested first.
    bool goes_on() const {
        return balance_ - amounts_.bet[step_] >= amounts_.floor && balance_ < amounts_.target;
    }

    // The stake leaves the balance before the wheel is spun.
    void stake() { balance_ = round2(balance_ - amounts_.stake[step_]); }

    // The spin's settlement: a hit pays, and the progression starts again.
    void settle(bool hit) {
        if (hit) {
            balance_ = round2(balance_ + amounts_.payout[step_]);
            step_ = 0;
        } else {
            step_ = step_after_miss(step_);
        }
    }

    outcome end() const {
        if (balance_ >= amounts_.target) {
            return outcome::yes;
        }
        if (balance_ - amounts_.bet[step_] < amounts_.floor) {
            return outcome::no;
        }
        return outcome::neither;
    }

private:
    const plan<Number>& amounts_;
    Number balance_;
    std::size_t step_ = 0;
};

// The same run on whole counts, each step one addition and one comparison.
template <>
class run<counted> {
public:
    explicit run(const plan<counted>& amounts) : amounts_(&amounts), balance_(amounts.start) {}

    bool goes_on() const { return stakes(amounts_->at[step_], balance_); }

    void stake() { balance_ -= amounts_->at[step_].stake; }

    void settle(bool hit) {
        if (hit) {
            balance_ = settled_hit(amounts_->at[step_], balance_);
            step_ = 0;
        } else {
            step_ = static_cast<std::uint32_t>(step_after_miss(step_));
        }
    }

    outcome end() const {
        if (balance_ >= amounts_->target) {
            return outcome::yes;
        }
        if (balance_ < amounts_->at[step_].lowest) {
            return outcome::no;
        }
        return outcome::neither;
    }

private:
    friend class pocket_draws;

    const plan<counted>* amounts_;
    std::int64_t balance_;
    std::uint32_t step_ = 0;
};

}  // namespace vantor::core
