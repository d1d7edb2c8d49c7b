// The live rules' money over the host's Python numbers: each operation is one
// call of the interpreter's number protocol, so ints stay ints and a host's
// number type sees every operation in the order Python code would make it.
#pragma once

#include "common/py/number.hpp"

namespace vantor::session {

struct python_numbers {
    using number = py::object;

    static number add(py::handle a, py::handle b) { return py::add(a, b); }
    static number subtract(py::handle a, py::handle b) { return py::subtract(a, b); }
    static number multiply(py::handle a, py::handle b) { return py::multiply(a, b); }
    // The augmented assignments `a += b`, `a -= b` and `a *= b`.
    static number in_place_add(py::handle a, py::handle b) { return py::in_place_add(a, b); }
    static number in_place_subtract(py::handle a, py::handle b) {
        return py::in_place_subtract(a, b);
    }
    static number in_place_multiply(py::handle a, py::handle b) {
        return py::in_place_multiply(a, b);
    }
    static number round2(py::handle value) { return py::round2(value); }
    static number from_long(long value) { return py::from_long(value); }
    static bool greater_equal(py::handle a, py::handle b) { return py::greater_equal(a, b); }
    static bool less(py::handle a, py::handle b) { return py::less(a, b); }
    static bool equal(py::handle a, py::handle b) { return py::equal(a, b); }
};

}  // namespace vantor::session
