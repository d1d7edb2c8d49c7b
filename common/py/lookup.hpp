// Dict entries and attributes that may be absent: an empty object then, and
// an error only for a lookup that failed. What is found is held at once, as
// the lookup may run Python code (a key's __eq__, a descriptor) that drops
// anything only borrowed.
#pragma once

#include "common/py/object.hpp"

namespace py {

inline object item_if_present(handle dict, handle key) {
    PyObject* found = PyDict_GetItemWithError(dict.ptr(), key.ptr());
    if (found == nullptr) {
        if (PyErr_Occurred()) {
            throw_error();
        }
        return {};
    }
    return object::borrow(found);
}

inline object attribute_if_present(handle target, handle name) {
    PyObject* found = PyObject_GetAttr(target.ptr(), name.ptr());
    if (found == nullptr) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
            throw_error();
        }
        PyErr_Clear();
        return {};
    }
    return object::steal(found);
}

}  // namespace py
