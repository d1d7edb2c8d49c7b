#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/operations.hpp"

namespace vantor {
namespace {

constexpr py::signature<6> parameters{"Vantor_Percentage", {"base_unit", "initial_balance", "goal", "max_loss", "username", "already_checked"}, 5};

}  // namespace

PyObject* vantor_percentage(PyObject*, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        py::parse(parameters, args, kwargs);
        PyErr_SetString(PyExc_NotImplementedError, "Vantor_Percentage() is not implemented yet");
        return py::object::steal(nullptr);
    });
}

}  // namespace vantor
