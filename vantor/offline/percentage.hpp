// The share of successful runs among 10000, in percent, as Vantor_Percentage
// computes it.
#pragma once

#include "common/py/function_identity.hpp"
#include "common/py/object.hpp"
#include "vantor/core/plan_cache.hpp"
#include "vantor/offline/generic_run.hpp"
#include "vantor/offline/wheel.hpp"

namespace vantor::offline {

// The module's own functions, which a sibling runs straight through their
// C++ code while the namespace still holds them.
struct own_functions {
    py::own_function simulator;
    py::own_function percentage;
};

// Announced unless already_checked is true.
py::object percentage(py::handle module, evaluation_state& state, const run_arguments& given,
                      py::handle already_checked, const own_functions& own);

// Each run goes to the namespace's Vantor_Simulator, looked up afresh, on
// the wheel of the caller's native section.
py::object success_percentage(py::handle module, const run_arguments& given,
                              const own_functions& own, core::plan_cache& plans, wheel& roulette);

}  // namespace vantor::offline
