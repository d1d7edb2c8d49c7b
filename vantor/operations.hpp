// The operations the module exports, as the interpreter calls them.
#pragma once

#include "common/py/object.hpp"

namespace vantor {

// Declares entry points in two C API shapes: one object argument, or positional and keyword
// arguments. The doc strings need extern, since a const array at namespace scope is otherwise
// private to each source file.
PyObject* read_data_from_file(PyObject* module, PyObject* file_path);
PyObject* process_data(PyObject* module, PyObject* data);
extern const char process_data_doc[];

PyObject* vantor_strategy(PyObject* module, PyObject* args, PyObject* kwargs);
extern const char vantor_strategy_doc[];

PyObject* vantor_simulator(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* vantor_percentage(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* vantor_optimal_base_unit(PyObject* module, PyObject* args, PyObject* kwargs);

}  // namespace vantor
