#include "vantor/settings/form_reader.hpp"

#include "common/py/closing.hpp"
#include "common/py/module_globals.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"

#include <array>

namespace vantor::settings {
namespace {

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

}  // namespace

py::object read_form(py::handle module, py::handle file_path) {
    py::object status = py::call_method(py::global(module, "os"), "stat", file_path);
    py::object zero = py::from_long(0);
    if (py::equal(py::getattr(status, "st_size"), zero)) {
        return py::none();
    }
    py::object read_mode = py::str_from("r");
    py::object file = py::call(py::builtin("open"), file_path, read_mode);
    py::object json = py::global(module, "json");
    return py::with_closing(file, [&] { return py::call_method(json, "load", file); });
}

py::object mode_of_form(py::handle data) {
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

}  // namespace vantor::settings
