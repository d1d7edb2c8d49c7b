// Cleanup that keeps the exception being raised, as a `with` block does.
#pragma once

#include "common/py/call.hpp"

namespace py {

// The exception being raised, held aside while cleanup code runs.
class held_exception {
public:
    held_exception() : exception_(object::steal(PyErr_GetRaisedException())) {}

    [[noreturn]] void raise_again() {
        PyErr_SetRaisedException(exception_.release());
        throw_error();
    }

    // Cleanup raised too: its exception wins, with the held one as context.
    [[noreturn]] void raise_current_with_context() {
        PyObject* current = PyErr_GetRaisedException();
        PyException_SetContext(current, exception_.release());
        PyErr_SetRaisedException(current);
        throw_error();
    }

private:
    object exception_;
};

// Runs `body`, then closes `resource` on every path.
template <class Body>
object with_closing(handle resource, Body&& body) {
    object result;
    try {
        result = body();
    } catch (const error_already_set&) {
        held_exception failure;
        try {
            call_method(resource, "close");
        } catch (const error_already_set&) {
            failure.raise_current_with_context();
        }
        failure.raise_again();
    }
    call_method(resource, "close");
    return result;
}

}  // namespace py
