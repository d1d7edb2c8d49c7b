// Reading the High/Low mode that the host's settings page saved as JSON.
#include "common/py/boundary.hpp"
#include "common/py/closing.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/namespace.hpp"
#include "vantor/operations.hpp"

#include <array>

namespace vantor {
namespace {

// A size of 0 bytes means the page has not saved the form yet.
py::object read_form(py::handle module, py::handle file_path) {
    py::object status = py::call_method(global(module, "os"), "stat", file_path);
    py::object zero = py::from_long(0);
    if (py::equal(py::getattr(status, "st_size"), zero)) {
        return py::none();
    }
    py::object read_mode = py::str_from("r");
    py::object file = py::call(py::builtin("open"), file_path, read_mode);
    py::object json = global(module, "json");
    return py::with_closing(file, [&] { return py::call_method(json, "load", file); });
}

constexpr std::array mode_keys{"vantor_mode", "mode", "selection", "strategy"};
constexpr std::array modes{"ftw", "fixed-high", "fixed-low"};

// The first alias whose value is not blank, lower-cased; empty if none is.
py::object chosen_text(py::handle data) {
    for (const char* key_text : mode_keys) {
        py::object key = py::str_from(key_text);
        if (py::check(PySequence_Contains(data.ptr(), key.get())) == 0) {
            continue;
        }
        py::object value = py::getitem(data, key);
        py::object stripped = py::call_method(py::str(value), "strip");
        if (py::truth(stripped)) {
            return py::call_method(stripped, "lower");
        }
    }
    return py::object();
}

py::object mode_of(py::handle data) {
    py::object text = chosen_text(data);
    if (text) {
        for (const char* mode : modes) {
            if (py::equal(text, py::str_from(mode))) {
                return text;
            }
        }
    }
    return py::str_from(modes[0]);
}

}  // namespace

PyObject* read_data_from_file(PyObject* module, PyObject* file_path) {
    return py::guarded([&] { return read_form(module, file_path); });
}

PyObject* process_data(PyObject*, PyObject* data) {
    return py::guarded([&] { return mode_of(data); });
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

}  // namespace vantor
