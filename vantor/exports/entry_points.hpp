// The functions the module exports, as the interpreter calls them. Each
// parses its arguments, calls its feature, and nothing more.
#pragma once

#include "common/py/method.hpp"
#include "common/py/object.hpp"
#include "vantor/offline/percentage.hpp"

namespace vantor::exports {

PyObject* read_data_from_file(PyObject* module, PyObject* file_path);
PyObject* process_data(PyObject* module, PyObject* data);

PyObject* vantor_strategy(PyObject* module, PyObject* args, PyObject* kwargs);

PyObject* vantor_simulator(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* vantor_percentage(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* vantor_optimal_base_unit(PyObject* module, PyObject* args, PyObject* kwargs);

// What the offline evaluation keeps while the module lives.
offline::evaluation_state& evaluation_state();

// The offline entry points as this module bound them.
inline offline::own_functions own_functions(PyObject* module) {
    return {{py::as_method(vantor_simulator), module}, {py::as_method(vantor_percentage), module}};
}

}  // namespace vantor::exports
