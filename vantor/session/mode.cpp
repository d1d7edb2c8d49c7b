#include "vantor/session/mode.hpp"

#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/namespace.hpp"

namespace vantor::session {
namespace {

// Reads the form once, empties the file so that the next session waits for a
// fresh save, then polls without pause until the page has written it.
py::object form_mode(py::handle module) {
    py::object os = global(module, "os");
    py::object path = py::getattr(os, "path");
    // None when unset, which the join refuses.
    py::object appdata = py::call_method(os, "getenv", py::str_from("APPDATA"));
    py::object user_data_path =
        py::call_method(path, "join", appdata, py::str_from("Quorvane_Roulette"));
    py::call_with_keywords(py::getattr(os, "makedirs"), {user_data_path},
                           {{"exist_ok", py::boolean(true)}});
    py::object file_path =
        py::call_method(path, "join", user_data_path, py::str_from("form_data.txt"));

    py::object data = py::call(global(module, "read_data_from_file"), file_path);
    py::object emptied = py::call(py::builtin("open"), file_path, py::str_from("w"));
    py::call_method(emptied, "close");
    while (data.get() == Py_None) {
        data = py::call(global(module, "read_data_from_file"), file_path);
    }
    return py::call(global(module, "process_data"), data);
}

// The first element of a non-empty list or tuple (subclasses too) names the
// mode, in any case and with blanks around; anything else means ftw.
table::Mode mode_of(py::handle number) {
    if (!PyList_Check(number.ptr()) && !PyTuple_Check(number.ptr())) {
        return table::Mode::ftw;
    }
    const Py_ssize_t size = PyObject_Size(number.ptr());
    if (size < 0) {
        py::throw_error();
    }
    if (size == 0) {
        return table::Mode::ftw;
    }
    py::object first = py::getitem(number, py::from_long(0));
    py::object text = py::call_method(py::call_method(py::str(first), "strip"), "lower");
    if (py::equal(text, py::str_from("fixed-high"))) {
        return table::Mode::fixed_high;
    }
    if (py::equal(text, py::str_from("fixed-low"))) {
        return table::Mode::fixed_low;
    }
    return table::Mode::ftw;
}

}  // namespace

table::Mode resolve_mode(py::handle module, py::handle number) {
    if (py::equal(number, py::from_long(0))) {
        py::object mode = form_mode(module);
        py::object chosen = py::object::steal(PyList_New(1));
        PyList_SET_ITEM(chosen.get(), 0, mode.release());
        return mode_of(chosen);
    }
    return mode_of(number);
}

}  // namespace vantor::session
