// The functions the module exports, as the interpreter calls them. Each
// parses its arguments, calls its feature, and nothing more.
#pragma once

#include "common/py/method.hpp"
#include "common/py/object.hpp"

namespace vantor::exports {

PyObject* read_data_from_file(PyObject* module, PyObject* file_path);
PyObject* process_data(PyObject* module, PyObject* data);

PyObject* vantor_strategy(PyObject* module, PyObject* args, PyObject* kwargs);

PyObject* vantor_simulator(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* vantor_percentage(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* vantor_optimal_base_unit(PyObject* module, PyObject* args, PyObject* kwargs);

}  // namespace vantor::exports
