// Removing marked blocks of lines: each runs from a line that holds a marker
// to the line where its openings are all closed.
#pragma once

#include "common/py/object.hpp"

namespace add_strategy {

PyObject* delete_blocks_from_html_file(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* delete_blocks_from_js_file(PyObject* module, PyObject* args, PyObject* kwargs);

}  // namespace add_strategy
