// Every module, host module and sibling operation is looked up in the module's
// namespace when it is used, so that a replaced attribute counts at once.
#pragma once

#include "common/py/call.hpp"

namespace vantor {

// A name as a function of the module sees it: its globals, then builtins.
// Kept as an object where one name is looked up again and again (the draws
// look up `random` on every spin), so that its key is made once.
class global_name {
public:
    global_name(py::handle module, const char* name)
        : globals_(PyModule_GetDict(module.ptr())),
          key_(py::object::steal(PyUnicode_InternFromString(name))),
          name_(name) {}

    py::object get() const {
        PyObject* found = PyDict_GetItemWithError(globals_, key_.get());
        if (found != nullptr) {
            return py::object::borrow(found);
        }
        if (PyErr_Occurred()) {
            py::throw_error();
        }
        return py::builtin(name_);
    }

    const py::object& key() const { return key_; }

private:
    PyObject* globals_;  // the module's namespace, which lives as long as the module
    py::object key_;
    const char* name_;
};

inline py::object global(py::handle module, const char* name) {
    return global_name(module, name).get();
}

}  // namespace vantor
