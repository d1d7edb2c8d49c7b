// The module `Vantor`: binds the host and standard modules, then the six
// entry points, in the order the host relies on.
#include "common/py/call.hpp"
#include "common/py/method.hpp"
#include "common/py/process_module.hpp"
#include "vantor/exports/entry_points.hpp"

namespace vantor::exports {
namespace {

using py::as_method;
using py::with_keywords;

// Added by the exec slot rather than through the module definition, so that a
// repeated import, which reuses the module, leaves rebound names alone.
PyMethodDef entry_points[] = {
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
    py::check(PyModule_AddFunctions(module.ptr(), entry_points));
}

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

}  // namespace vantor::exports

PyMODINIT_FUNC PyInit_Vantor() { return PyModuleDef_Init(&vantor::exports::definition); }
