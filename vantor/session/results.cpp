#include "vantor/session/results.hpp"

#include <climits>

namespace vantor::session {

int normalize_result(py::handle raw) {
    PyObject* converted = PyNumber_Long(raw.ptr());
    if (converted == nullptr) {
        // An interrupt or the host's exit must end the session, not pass for a
        // result that cannot be read.
        if (!PyErr_ExceptionMatches(PyExc_Exception)) {
            py::throw_error();
        }
        PyErr_Clear();
        return unreadable_result;
    }
    py::object number = py::object::steal(converted);
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
    if (overflow != 0 || value < INT_MIN || value > INT_MAX) {
        return unreadable_result;
    }
    return static_cast<int>(value);
}

}  // namespace vantor::session
