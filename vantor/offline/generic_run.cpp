/*
 * Plays one run in Python arithmetic, so the caller's number types decide how sums and comparisons
 * behave. A run repeats goes_on, stake and settle, and end then names the outcome. Between spins
 * bet_ always belongs to step_, which is why settle recomputes it last.
 */
#include "vantor/offline/generic_run.hpp"

namespace vantor::offline {

generic_run::generic_run(const run_arguments& given)
    : base_unit_(given.base_unit), eight_(py::from_long(8)), thirty_six_(py::from_long(36)) {
    for (std::size_t step = 0; step < core::steps; ++step) {
        multipliers_[step] = py::from_long(core::progression[step]);
    }
    start_ = round2_(given.initial_balance);
    max_loss_ = round2_(given.max_loss);
    goal_ = round2_(given.goal);
    balance_ = start_;
    bet_ = bet(step_);
}

// The multiplication order is kept because regrouping floats can change the last digit before
// rounding.
py::object generic_run::bet(std::size_t step) const {
    return round2_(py::multiply(py::multiply(eight_, base_unit_), multipliers_[step]));
}

// Left unrounded; settle rounds after adding it. With base unit 0.5 and multiplier 1, a bet of 4
// pays 18, so a balance of 100 goes to 96, then 114.
py::object generic_run::payout(std::size_t step) const {
    return py::multiply(py::multiply(thirty_six_, base_unit_), multipliers_[step]);
}

// Each side of a comparison is its own statement, so that the left one is
// computed first, as the interpreter does.
bool generic_run::goes_on() const {
    // Reaching the floor exactly is allowed: start 100 and max loss 20 let a balance of 84 stake
    // 4, but not 5.
    const py::object after = py::subtract(balance_, bet_);
    const py::object floor = py::subtract(start_, max_loss_);
    if (!py::greater_equal(after, floor)) {
        return false;
    }
    const py::object target = py::add(start_, goal_);
    return py::less(balance_, target);
}

void generic_run::stake() { balance_ = round2_(py::subtract(balance_, round2_(bet_))); }

void generic_run::settle(bool hit) {
    if (hit) {
        // The payout must be taken before step_ returns to 0, or a late hit would pay at the first
        // step's multiplier.
        balance_ = round2_(py::add(balance_, payout(step_)));
        step_ = 0;
    } else {
        step_ = core::step_after_miss(step_);
    }
    bet_ = bet(step_);
}

// The goal is tested first, so a balance that has reached it counts as yes even if the next bet
// would break the floor.
core::outcome generic_run::end() const {
    const py::object target = py::add(start_, goal_);
    if (py::greater_equal(balance_, target)) {
        return core::outcome::yes;
    }
    const py::object after = py::subtract(balance_, bet_);
    const py::object floor = py::subtract(start_, max_loss_);
    if (py::less(after, floor)) {
        return core::outcome::no;
    }
    return core::outcome::neither;
}

}  // namespace vantor::offline
