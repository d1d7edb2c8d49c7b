#include "vantor/offline/generic_run.hpp"

#include "common/py/number.hpp"
#include "vantor/offline/progression.hpp"

#include <array>
#include <cstddef>

namespace vantor::offline {
namespace {

class amounts {
public:
    explicit amounts(py::handle base_unit)
        : base_unit_(base_unit), eight_(py::from_long(8)), thirty_six_(py::from_long(36)) {
        for (std::size_t step = 0; step < steps; ++step) {
            multipliers_[step] = py::from_long(progression[step]);
        }
    }

    // round(8 * base_unit * prog[step], 2)
    py::object bet(std::size_t step) const {
        return py::round2(py::multiply(py::multiply(eight_, base_unit_), multipliers_[step]));
    }

    // 36 * base_unit * prog[step]
    py::object payout(std::size_t step) const {
        return py::multiply(py::multiply(thirty_six_, base_unit_), multipliers_[step]);
    }

private:
    py::handle base_unit_;
    py::object eight_;
    py::object thirty_six_;
    std::array<py::object, steps> multipliers_;
};

}  // namespace

outcome play_generic(const run_arguments& given, const wheel& wheel) {
    const amounts amount(given.base_unit);
    const py::object start = py::round2(given.initial_balance);
    const py::object max_loss = py::round2(given.max_loss);
    const py::object goal = py::round2(given.goal);
    py::object balance = start;
    std::size_t step = 0;
    py::object bet = amount.bet(step);
    // Each side of a comparison is its own statement, so that the left one is
    // computed first, as the interpreter does.
    const auto may_stake = [&] {
        const py::object after = py::subtract(balance, bet);
        const py::object floor = py::subtract(start, max_loss);
        return py::greater_equal(after, floor);
    };
    const auto short_of_goal = [&] {
        const py::object target = py::add(start, goal);
        return py::less(balance, target);
    };
    while (may_stake() && short_of_goal()) {
        balance = py::round2(py::subtract(balance, py::round2(bet)));
        if (wheel.spin()) {
            balance = py::round2(py::add(balance, amount.payout(step)));
            step = 0;
        } else {
            step = step_after_miss(step);
        }
        bet = amount.bet(step);
    }
    const py::object target = py::add(start, goal);
    if (py::greater_equal(balance, target)) {
        return outcome::yes;
    }
    const py::object after = py::subtract(balance, bet);
    const py::object floor = py::subtract(start, max_loss);
    if (py::less(after, floor)) {
        return outcome::no;
    }
    return outcome::neither;
}

}  // namespace vantor::offline
