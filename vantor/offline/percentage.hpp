// The share of successful runs among 10000, in percent: what
// Vantor_Percentage returns once its announcement is made or skipped.
#pragma once

#include "common/py/object.hpp"
#include "vantor/offline/generic_run.hpp"

namespace vantor::offline {

// Each run goes to the namespace's Vantor_Simulator, looked up afresh, or
// straight to its core while that is still the module's own function.
py::object success_percentage(py::handle module, const run_arguments& given);

}  // namespace vantor::offline
