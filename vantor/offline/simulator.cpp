/*
 * Readies the simulation before the native section makes its wheel, plays it once there and
 * returns the outcome as a Python object.
 */
#include "vantor/offline/simulator.hpp"

#include "vantor/offline/simulation.hpp"
#include "vantor/offline/wheel.hpp"

namespace vantor::offline {

py::object simulate(py::handle module, evaluation_state& state, const run_arguments& given) {
    const simulation run(given);
    return native_section(module, state,
                          [&](wheel& spins) { return outcome_object(run.play(spins)); });
}

}  // namespace vantor::offline
