// A simulated run through the interpreter's number protocol, for arguments
// that native arithmetic cannot follow exactly (other number types, ints
// beyond its range): every step is the interpreter's own operation, in the
// interpreter's order.
#pragma once

#include "common/py/number.hpp"
#include "common/py/object.hpp"
#include "vantor/core/offline_run.hpp"
#include "vantor/core/progression.hpp"

#include <array>
#include <cstddef>

namespace vantor::offline {

// The four values a run is played on, as the caller passed them.
struct run_arguments {
    py::handle base_unit;
    py::handle initial_balance;
    py::handle goal;
    py::handle max_loss;
};

// Driven as core::run is: while it goes_on(), stake(), spin, settle(hit).
class generic_run {
public:
    explicit generic_run(const run_arguments& given);

    bool goes_on() const;
    void stake();
    void settle(bool hit);
    core::outcome end() const;

private:
    // round(8 * base_unit * prog[step], 2)
    py::object bet(std::size_t step) const;
    // 36 * base_unit * prog[step]
    py::object payout(std::size_t step) const;

    py::handle base_unit_;
    py::rounding round2_;
    py::object eight_, thirty_six_;
    std::array<py::object, core::steps> multipliers_;
    py::object start_, max_loss_, goal_;
    py::object balance_;
    std::size_t step_ = 0;
    py::object bet_;
};

}  // namespace vantor::offline
