// The High/Low mode that the host's settings page saves as one JSON document.
#pragma once

#include "common/py/object.hpp"

namespace vantor::settings {

// The decoded form, or None while the file is empty (0 bytes: the page has
// not saved it yet).
py::object read_form(py::handle module, py::handle file_path);

// "ftw", "fixed-high" or "fixed-low": the first of the mode's aliases that
// holds a value that is not blank decides, and anything but a mode is "ftw".
py::object mode_of_form(py::handle data);

}  // namespace vantor::settings
