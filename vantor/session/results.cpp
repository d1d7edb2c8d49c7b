#include "vantor/session/results.hpp"

#include <climits>

namespace vantor::session {

int normalize_result(py::handle raw) {
    PyObject* converted = PyNumber_Long(raw.ptr());
    if (converted == nullptr) {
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
