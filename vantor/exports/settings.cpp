// The settings form's two entry points; both take exactly one argument.
#include "common/py/boundary.hpp"
#include "vantor/exports/entry_points.hpp"
#include "vantor/settings/form_reader.hpp"

namespace vantor::exports {

PyObject* read_data_from_file(PyObject* module, PyObject* file_path) {
    return py::guarded([&] { return settings::read_form(module, file_path); });
}

PyObject* process_data(PyObject*, PyObject* data) {
    return py::guarded([&] { return settings::mode_of_form(data); });
}

const char process_data_doc[] =
    "\n"
    "    Parse HTML form data for Vantor strategy.\n"
    "\n"
    "    Accepted keys (aliases):\n"
    "      - 'vantor_mode', 'mode', 'selection', 'strategy'\n"
    "        → 'ftw' | 'fixed-high' | 'fixed-low'  (default: 'ftw')\n"
    "    Returns:\n"
    "      mode:str\n"
    "    ";

}  // namespace vantor::exports
