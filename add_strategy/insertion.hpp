// Putting a text after the first line of a text file that holds an anchor.
#pragma once

#include "common/py/object.hpp"

namespace add_strategy {

enum class insertion {
    after_line,         // the anchor's line loses its line end
    after_two_lines,    // the next line is repeated ahead of the text
    after_three_lines,  // the next three lines are repeated ahead of the text
};

enum class when_present {
    insert_again,
    skip,  // leave the file alone when the text already follows the anchor
};

// Edits `file_path`; reports every failure of the kind Exception on standard
// output instead of raising it.
void insert_code(insertion kind, when_present policy, py::handle file_path, py::handle code_to_add,
                 py::handle target_line);

PyObject* add_code_after_line(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* add_code_after_two_lines(PyObject* module, PyObject* args, PyObject* kwargs);
PyObject* add_code_after_three_lines(PyObject* module, PyObject* args, PyObject* kwargs);

}  // namespace add_strategy
