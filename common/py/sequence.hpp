// Lists, items and iteration.
#pragma once

#include "common/py/object.hpp"

#include <array>
#include <cstddef>
#include <utility>

namespace py {

inline object new_list() { return object::steal(PyList_New(0)); }

inline void append(handle list, handle item) { check(PyList_Append(list.ptr(), item.ptr())); }

// [value]
inline object list_of(handle value) {
    object list = new_list();
    append(list, value);
    return list;
}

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

// `first, second = value`, with the interpreter's errors for a value that
// cannot be iterated and for one with more than two items. For fewer,
// `too_few(count)` sets the error.
template <class TooFew>
std::pair<object, object> unpack_two(handle value, TooFew&& too_few) {
    PyObject* iterator = PyObject_GetIter(value.ptr());
    if (iterator == nullptr) {
        PyTypeObject* type = Py_TYPE(value.ptr());
        if (PyErr_ExceptionMatches(PyExc_TypeError) && type->tp_iter == nullptr &&
            !PySequence_Check(value.ptr())) {
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object",
                         type->tp_name);
        }
        throw_error();
    }
    object items = object::steal(iterator);
    std::array<object, 2> values;
    for (std::size_t got = 0; got < values.size(); ++got) {
        values[got] = next(items);
        if (!values[got]) {
            too_few(static_cast<Py_ssize_t>(got));
            throw_error();
        }
    }
    if (next(items)) {
        PyErr_SetString(PyExc_ValueError, "too many values to unpack (expected 2)");
        throw_error();
    }
    return {std::move(values[0]), std::move(values[1])};
}

// The same, in the interpreter's own words for too few items.
inline std::pair<object, object> unpack_two(handle value) {
    return unpack_two(value, [](Py_ssize_t got) {
        PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected 2, got %zd)", got);
    });
}

}  // namespace py
