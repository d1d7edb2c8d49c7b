#include "vantor/offline/percentage.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/offline_entry_points.hpp"

namespace vantor::exports {
namespace {

constexpr py::signature<6> parameters{
    "Vantor_Percentage",
    {"base_unit", "initial_balance", "goal", "max_loss", "username", "already_checked"},
    5};

}  // namespace

PyObject* vantor_percentage(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        return offline::percentage(module, evaluation_state(),
                                   {values[0], values[1], values[2], values[3]}, values[5],
                                   own_functions(module));
    });
}

}  // namespace vantor::exports
