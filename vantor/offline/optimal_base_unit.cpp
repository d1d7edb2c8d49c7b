#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/operations.hpp"

namespace vantor {
namespace {

constexpr py::signature<7> parameters{"Vantor_Optimal_Base_Unit", {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"}, 7};

}  // namespace

PyObject* vantor_optimal_base_unit(PyObject*, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        py::parse(parameters, args, kwargs);
        PyErr_SetString(PyExc_NotImplementedError, "Vantor_Optimal_Base_Unit() is not implemented yet");
        return py::object::steal(nullptr);
    });
}

}  // namespace vantor
