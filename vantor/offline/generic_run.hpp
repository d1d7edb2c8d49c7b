// A simulated run through the interpreter's number protocol, for arguments
// that native arithmetic cannot follow exactly (other number types, ints
// beyond its range): every step is the interpreter's own operation.
#pragma once

#include "common/py/object.hpp"
#include "vantor/offline/play.hpp"
#include "vantor/offline/wheel.hpp"

namespace vantor::offline {

// The four values a run is played on, as the caller passed them.
struct run_arguments {
    py::handle base_unit;
    py::handle initial_balance;
    py::handle goal;
    py::handle max_loss;
};

outcome play_generic(const run_arguments& given, const wheel& wheel);

}  // namespace vantor::offline
