// The host's folder for the user's data, where its settings page saves the
// form: "Quorvane_Roulette" under the folder that APPDATA names.
#pragma once

#include "common/py/object.hpp"

namespace vantor::host {

// The form file's path; the folder is made first when it is missing.
py::object form_file_path(py::handle module);

}  // namespace vantor::host
