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

// Runs `body`, then `cleanup` on every path; an exception of `body` is
// raised again unchanged after the cleanup.
template <class Body, class Cleanup>
object with_cleanup(Body&& body, Cleanup&& cleanup) {
    object result;
    try {
        result = body();
    } catch (const error_already_set&) {
        held_exception failure;
        try {
            cleanup();
        } catch (const error_already_set&) {
            failure.raise_current_with_context();
        }
        failure.raise_again();
    }
    cleanup();
    return result;
}

// Runs `body`, then closes `resource` on every path.
template <class Body>
object with_closing(handle resource, Body&& body) {
    return with_cleanup(body, [&] { call_method(resource, "close"); });
}

}  // namespace py
