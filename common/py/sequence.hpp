// Lists, items and iteration.
#pragma once

#include "common/py/object.hpp"

namespace py {

inline object new_list() { return object::steal(PyList_New(0)); }

inline void append(handle list, handle item) { check(PyList_Append(list.ptr(), item.ptr())); }

// container[key]
inline object getitem(handle container, handle key) {
    return object::steal(PyObject_GetItem(container.ptr(), key.ptr()));
}

inline object iterate(handle iterable) { return object::steal(PyObject_GetIter(iterable.ptr())); }

// The iterator's next item, or an empty object once it is exhausted.
inline object next(handle iterator) {
    PyObject* item = PyIter_Next(iterator.ptr());
    if (item == nullptr) {
        if (PyErr_Occurred()) {
            throw_error();
        }
        return object();
    }
    return object::steal(item);
}

}  // namespace py
