// Where C++ hands control back to the interpreter.
#pragma once

#include "common/py/object.hpp"

#include <exception>
#include <new>

namespace py {

// Runs `body` and returns its result as a new reference, or NULL with the
// interpreter's error indicator set.
template <class Body>
PyObject* guarded(Body&& body) noexcept {
    try {
        return body().release();
    } catch (const error_already_set&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return PyErr_NoMemory();
    } catch (const std::exception& failure) {
        PyErr_SetString(PyExc_SystemError, failure.what());
        return nullptr;
    }
}

// The same for module slots, which report failure as -1.
template <class Body>
int guarded_status(Body&& body) noexcept {
    try {
        body();
        return 0;
    } catch (const error_already_set&) {
        return -1;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return -1;
    } catch (const std::exception& failure) {
        PyErr_SetString(PyExc_SystemError, failure.what());
        return -1;
    }
}

}  // namespace py
