#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/operations.hpp"

namespace vantor {
namespace {

constexpr py::signature<4> parameters{"Vantor_Simulator", {"base_unit", "initial_balance", "goal", "max_loss"}, 4};

}  // namespace

PyObject* vantor_simulator(PyObject*, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        py::parse(parameters, args, kwargs);
        PyErr_SetString(PyExc_NotImplementedError, "Vantor_Simulator() is not implemented yet");
        return py::object::steal(nullptr);
    });
}

}  // namespace vantor
