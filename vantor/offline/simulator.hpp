// One simulated run, as Vantor_Simulator plays it.
#pragma once

#include "common/py/object.hpp"
#include "vantor/offline/evaluation_state.hpp"
#include "vantor/offline/generic_run.hpp"

namespace vantor::offline {

// "yes", "no" or None.
py::object simulate(py::handle module, evaluation_state& state, const run_arguments& given);

}  // namespace vantor::offline
