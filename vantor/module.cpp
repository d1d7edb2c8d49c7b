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

void bind(py::handle module, const char* name, const py::object& value) {
    py::check(PyModule_AddObjectRef(module.ptr(), name, value.get()));
}

py::object import(const char* name) { return py::object::steal(PyImport_ImportModule(name)); }

void initialise(py::handle module) {
    bind(module, "Rovanti", import("Rovanti"));
    for (const char* standard : {"time", "random", "os", "json"}) {
        bind(module, standard, import(standard));
    }
    bind(module, "datetime", py::getattr(import("datetime"), "datetime"));
    bind(module, "Dore_Reror", import("Dore_Reror"));
    py::check(PyModule_AddFunctions(module.ptr(), operations));
    remember_own_operations(module);
}

// Raw pointers on purpose: held for the life of the process (see process_module).
std::array<PyObject*, 4> own_functions{};

constexpr std::array<const char*, 4> own_names{"Vantor_Strategy", "Vantor_Simulator",
                                               "Vantor_Percentage", "Vantor_Optimal_Base_Unit"};

PyObject* create(PyObject* spec, PyModuleDef*) { return vantor_module.create(spec); }

int exec(PyObject* module) { return vantor_module.exec(module, initialise); }

PyModuleDef_Slot slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(create)},
    {Py_mod_exec, reinterpret_cast<void*>(exec)},
    // Lets every interpreter reach our create slot, which refuses all but the first.
    {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
    {0, nullptr},
};

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT, "Vantor", nullptr, 0, nullptr, slots, nullptr, nullptr, nullptr,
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
