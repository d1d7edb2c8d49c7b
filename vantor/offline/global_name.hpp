// A name of the module's namespace that is looked up again and again, as
// vantor::global looks it up (its globals, then builtins), with its key made
// once: the draws look up `random` on every spin, a percentage its simulator
// on every run.
#pragma once

#include "common/py/call.hpp"

namespace vantor::offline {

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

}  // namespace vantor::offline
