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

}  // namespace vantor::exports
