// Names looked up in a module's namespace at the moment of use, so that a
// replaced attribute counts at once.
#pragma once

#include "common/py/module_state.hpp"

namespace py {

// A name as a function of the module sees it: its globals, then builtins.
// Kept as an object where one name is looked up again and again, so that its
// key is made once.
class global_name {
public:
    global_name(handle module, const char* name)
        : globals_(PyModule_GetDict(module.ptr())),
          key_(object::steal(PyUnicode_InternFromString(name))),
          name_(name) {}

    object get() const {
        PyObject* found = PyDict_GetItemWithError(globals_, key_.get());
        if (found != nullptr) {
            return object::borrow(found);
        }
        if (PyErr_Occurred()) {
            throw_error();
        }
        return builtin(name_);
    }

    const object& key() const { return key_; }

private:
    PyObject* globals_;  // the module's namespace, which lives as long as the module
    object key_;
    const char* name_;
};

inline object global(handle module, const char* name) { return global_name(module, name).get(); }

}  // namespace py
