#include "vantor/offline/optimal_base_unit.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/offline_entry_points.hpp"

namespace vantor::exports {
namespace {

constexpr py::signature<7> parameters{
    "Vantor_Optimal_Base_Unit",
    {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"},
    7};

}  // namespace

PyObject* vantor_optimal_base_unit(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        return offline::optimal_base_unit(
            module, evaluation_state(),
            {values[0], values[1], values[2], values[3], values[4], values[5], values[6]},
            own_functions(module));
    });
}

}  // namespace vantor::exports
