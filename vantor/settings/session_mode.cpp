#include "vantor/settings/session_mode.hpp"

#include "common/py/module_globals.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/host/user_data.hpp"

namespace vantor::settings {
namespace {

// Reads the form once, empties the file so that the next session waits for a
// fresh save, then polls without pause until the page has written it.
py::object form_mode(py::handle module) {
    py::object file_path = host::form_file_path(module);
    py::object data = py::call(py::global(module, "read_data_from_file"), file_path);
    py::object emptied = py::call(py::builtin("open"), file_path, py::str_from("w"));
    py::call_method(emptied, "close");
    while (data.get() == Py_None) {
        data = py::call(py::global(module, "read_data_from_file"), file_path);
    }
    return py::call(py::global(module, "process_data"), data);
}

// The first element of a non-empty list or tuple (subclasses too) names the
// mode, in any case and with blanks around; anything else means ftw.
core::hilo_mode mode_of(py::handle number) {
    if (!PyList_Check(number.ptr()) && !PyTuple_Check(number.ptr())) {
        return core::hilo_mode::ftw;
    }
    const Py_ssize_t size = PyObject_Size(number.ptr());
    if (size < 0) {
        py::throw_error();
    }
    if (size == 0) {
        return core::hilo_mode::ftw;
    }
    py::object first = py::getitem(number, py::from_long(0));
    py::object text = py::call_method(py::call_method(py::str(first), "strip"), "lower");
    if (py::equal(text, py::str_from("fixed-high"))) {
        return core::hilo_mode::fixed_high;
    }
    if (py::equal(text, py::str_from("fixed-low"))) {
        return core::hilo_mode::fixed_low;
    }
    return core::hilo_mode::ftw;
}

}  // namespace

core::hilo_mode resolve_mode(py::handle module, py::handle number) {
    if (py::equal(number, py::from_long(0))) {
        py::object mode = form_mode(module);
        // The host's contract: the form's mode stands where the host puts one,
        // first in a list, and is read by the same rules, since the namespace's
        // process_data may be the host's own and answer any text.
        py::object chosen = py::object::steal(PyList_New(1));
        PyList_SET_ITEM(chosen.get(), 0, mode.release());
        return mode_of(chosen);
    }
    return mode_of(number);
}

}  // namespace vantor::settings
