/*
 * Builds the form file's path through the module's `os` and makes its folder on the way.
 */
#include "vantor/host/user_data.hpp"

#include "common/py/module_globals.hpp"

namespace vantor::host {

py::object form_file_path(py::handle module) {
    py::object os = py::global(module, "os");
    py::object path = py::getattr(os, "path");
    // None when unset, which the join refuses.
    py::object appdata = py::call_method(os, "getenv", py::str_from("APPDATA"));
    // With APPDATA set to C:\Data this gives C:\Data\Quorvane_Roulette.
    py::object user_data_path =
        py::call_method(path, "join", appdata, py::str_from("Quorvane_Roulette"));
    // exist_ok lets later calls pass when the folder is already there. Only the folder is made,
    // not the form file.
    py::call_with_keywords(py::getattr(os, "makedirs"), {user_data_path},
                           {{"exist_ok", py::boolean(true)}});
    return py::call_method(path, "join", user_data_path, py::str_from("form_data.txt"));
}

}  // namespace vantor::host
