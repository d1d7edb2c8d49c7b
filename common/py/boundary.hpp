// Where C++ hands control back to the interpreter.
#pragma once

#include "common/py/object.hpp"
#include "common/py/stack_room.hpp"

#include <exception>
#include <new>

namespace py {

// Runs `body` and returns its result as a new reference, or NULL with the
// interpreter's error indicator set. Not noexcept: the unwinding of a thread
// that the finalizing interpreter ends (see holds_interpreter) passes through.
// A call with too little C stack left raises RecursionError first.
template <class Body>
PyObject* guarded(Body&& body) {
    try {
        check_stack_room();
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
int guarded_status(Body&& body) {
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
