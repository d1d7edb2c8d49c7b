// Every module, host module and sibling operation is looked up in the module's
// namespace when it is used, so that a replaced attribute counts at once.
#pragma once

#include "common/py/call.hpp"

namespace vantor {

// `name` as a function of the module would see it: its globals, then builtins.
inline py::object global(py::handle module, const char* name) {
    PyObject* globals = PyModule_GetDict(module.ptr());
    py::object key = py::str_from(name);
    PyObject* found = PyDict_GetItemWithError(globals, key.get());
    if (found != nullptr) {
        return py::object::borrow(found);
    }
    if (PyErr_Occurred()) {
        py::throw_error();
    }
    return py::builtin(name);
}

}  // namespace vantor
