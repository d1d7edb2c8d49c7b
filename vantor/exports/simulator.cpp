/*
 * Binds four amounts from a Python call and runs offline::simulate on them inside py::guarded,
 * with the evaluation state that the other offline entry points also use.
 */
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/offline_entry_points.hpp"
#include "vantor/offline/simulation.hpp"

namespace vantor::exports {
namespace {

// All four are required. Renaming one breaks callers that pass it by keyword, and the doc's text
// signature must change with it.
constexpr py::signature<4> parameters{
    "Vantor_Simulator", {"base_unit", "initial_balance", "goal", "max_loss"}, 4};

}  // namespace

PyObject* vantor_simulator(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const py::arguments<parameters> given(args, kwargs);
        return offline::simulate(module, evaluation_state(), {.base_unit = given.get<"base_unit">(),
                                          .initial_balance = given.get<"initial_balance">(),
                                          .goal = given.get<"goal">(),
                                          .max_loss = given.get<"max_loss">()});
    });
}

}  // namespace vantor::exports
