#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/offline/simulation.hpp"
#include "vantor/operations.hpp"

namespace vantor {
namespace {

constexpr py::signature<4> parameters{
    "Vantor_Simulator", {"base_unit", "initial_balance", "goal", "max_loss"}, 4};

}  // namespace

PyObject* vantor_simulator(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        const offline::simulation run({values[0], values[1], values[2], values[3]});
        const offline::wheel wheel(module);
        return offline::outcome_object(run.play(wheel));
    });
}

}  // namespace vantor
