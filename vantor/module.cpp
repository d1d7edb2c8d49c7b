// The module `Vantor`: binds the host and standard modules, then the six
// operations, in the order the host relies on.
#include "common/py/call.hpp"
#include "common/py/method.hpp"
#include "common/py/process_module.hpp"
#include "vantor/operations.hpp"
#include "vantor/own_operations.hpp"

#include <array>

namespace vantor {
namespace {

using py::as_method;
using py::with_keywords;

// Added by the exec slot rather than through the module definition, so that a
// repeated import, which reuses the module, leaves rebound names alone.
PyMethodDef operations[] = {
    {"read_data_from_file", read_data_from_file, METH_O, nullptr},
    {"process_data", process_data, METH_O, process_data_doc},
    {"Vantor_Strategy", as_method(vantor_strategy), with_keywords, vantor_strategy_doc},
    {"Vantor_Simulator", as_method(vantor_simulator), with_keywords, nullptr},
    {"Vantor_Percentage", as_method(vantor_percentage), with_keywords, nullptr},
    {"Vantor_Optimal_Base_Unit", as_method(vantor_optimal_base_unit), with_keywords, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

py::process_module vantor_module(
    "Module 'Vantor' has already been imported. Re-initialisation is not supported.");

void initialise(py::handle module) {
    py::bind(module, "Rovanti", py::import("Rovanti"));
    for (const char* standard : {"time", "random", "os", "json"}) {
        py::bind(module, standard, py::import(standard));
    }
    py::bind(module, "datetime", py::getattr(py::import("datetime"), "datetime"));
    py::bind(module, "Dore_Reror", py::import("Dore_Reror"));
    py::check(PyModule_AddFunctions(module.ptr(), operations));
    remember_own_operations(module);
}

// Raw pointers on purpose: held for the life of the process (see process_module).
std::array<PyObject*, 4> own_functions{};

constexpr std::array<const char*, 4> own_names{"Vantor_Strategy", "Vantor_Simulator",
                                               "Vantor_Percentage", "Vantor_Optimal_Base_Unit"};

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "Vantor",
    nullptr,
    0,
    nullptr,
    py::module_slots<vantor_module, initialise>::table,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

void remember_own_operations(py::handle module) {
    for (std::size_t i = 0; i < own_names.size(); ++i) {
        py::object function = py::getattr(module, own_names[i]);
        Py_XSETREF(own_functions[i], function.release());
    }
}

bool is_own(operation which, py::handle candidate) {
    return candidate.ptr() == own_functions[static_cast<std::size_t>(which)];
}

}  // namespace vantor

PyMODINIT_FUNC PyInit_Vantor() { return PyModuleDef_Init(&vantor::definition); }
