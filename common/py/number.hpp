// Arithmetic and comparisons through the interpreter's number protocol, so
// that ints stay ints and every result is what Python code would compute.
#pragma once

#include "common/py/module_state.hpp"

namespace py {

inline object from_long(long long value) { return object::steal(PyLong_FromLongLong(value)); }
inline object from_double(double value) { return object::steal(PyFloat_FromDouble(value)); }

inline object add(handle a, handle b) { return object::steal(PyNumber_Add(a.ptr(), b.ptr())); }
inline object subtract(handle a, handle b) {
    return object::steal(PyNumber_Subtract(a.ptr(), b.ptr()));
}
inline object multiply(handle a, handle b) {
    return object::steal(PyNumber_Multiply(a.ptr(), b.ptr()));
}

// The augmented assignments `a += b`, `a -= b` and `a *= b`.
inline object in_place_add(handle a, handle b) {
    return object::steal(PyNumber_InPlaceAdd(a.ptr(), b.ptr()));
}
inline object in_place_subtract(handle a, handle b) {
    return object::steal(PyNumber_InPlaceSubtract(a.ptr(), b.ptr()));
}
inline object in_place_multiply(handle a, handle b) {
    return object::steal(PyNumber_InPlaceMultiply(a.ptr(), b.ptr()));
}

// float(value) as a C double, through __float__ or __index__.
inline double as_double(handle value) {
    const double converted = PyFloat_AsDouble(value.ptr());
    if (converted == -1.0 && PyErr_Occurred()) {
        throw_error();
    }
    return converted;
}

inline long long as_long_long(handle value) {
    const long long converted = PyLong_AsLongLong(value.ptr());
    if (converted == -1 && PyErr_Occurred()) {
        throw_error();
    }
    return converted;
}

// An int's low 64 bits, as a seed of Python's own takes them.
inline unsigned long long as_low_bits(handle value) {
    const unsigned long long converted = PyLong_AsUnsignedLongLongMask(value.ptr());
    if (converted == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        throw_error();
    }
    return converted;
}

// Python's `a <op> b` followed by bool(): no identity shortcut, unlike
// PyObject_RichCompareBool, so a NaN never equals itself.
inline bool compare(handle a, handle b, int op) {
    object outcome = object::steal(PyObject_RichCompare(a.ptr(), b.ptr(), op));
    return truth(outcome);
}
inline bool less(handle a, handle b) { return compare(a, b, Py_LT); }
inline bool less_equal(handle a, handle b) { return compare(a, b, Py_LE); }
inline bool greater_equal(handle a, handle b) { return compare(a, b, Py_GE); }
inline bool equal(handle a, handle b) { return compare(a, b, Py_EQ); }
inline bool not_equal(handle a, handle b) { return compare(a, b, Py_NE); }

// The built-in round(value, 2), with the function and the 2 taken once, for
// code that rounds at every step.
class rounding {
public:
    rounding() : round_(builtin("round")), two_(from_long(2)) {}

    object operator()(handle value) const { return call(round_, value, two_); }

private:
    object round_;
    object two_;
};

inline object round2(handle value) { return rounding()(value); }

}  // namespace py
