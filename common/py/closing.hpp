// Cleanup that runs however a scope is left, and keeps the exception being
// raised, as a `with` block does.
#pragma once

#include "common/py/call.hpp"

#include <utility>

namespace py {

// Runs its cleanup when the scope ends, unless dismissed: through run() on the
// ordinary path, where an error of the cleanup is raised as any other, and
// from the destructor when any exception leaves the scope. Then the Python
// error set at that moment is held aside while the cleanup runs and set
// again after it; an error of the cleanup itself wins, with the held one as
// its context, as in a `finally` block. The exception in flight goes on
// unchanged.
template <class Cleanup>
class scope_guard {
public:
    explicit scope_guard(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    scope_guard(const scope_guard&) = delete;
    scope_guard& operator=(const scope_guard&) = delete;

    ~scope_guard() {
        if (!armed_) {
            return;
        }
        PyObject* held = PyErr_GetRaisedException();
        try {
            cleanup_();
        } catch (...) {
            // A C++ failure of the cleanup cannot replace the exception in
            // flight; a Python one still does, as `finally` would have it.
            if (PyObject* current = PyErr_GetRaisedException()) {
                if (held != nullptr) {
                    PyException_SetContext(current, held);
                }
                PyErr_SetRaisedException(current);
                return;
            }
        }
        if (held != nullptr) {
            PyErr_SetRaisedException(held);
        }
    }

    // The cleanup now, on the ordinary path: its error propagates.
    void run() {
        armed_ = false;
        cleanup_();
    }

    // No cleanup at all: what it would undo has been kept.
    void dismiss() { armed_ = false; }

private:
    Cleanup cleanup_;
    bool armed_ = true;
};

// Runs `body`, then `cleanup` on every path; an exception of `body` is
// raised again unchanged after the cleanup.
template <class Body, class Cleanup>
object with_cleanup(Body&& body, Cleanup&& cleanup) {
    scope_guard guard(std::forward<Cleanup>(cleanup));
    object result = body();
    guard.run();
    return result;
}

// Runs `body`, then closes `resource` on every path.
template <class Body>
object with_closing(handle resource, Body&& body) {
    return with_cleanup(body, [&] { call_method(resource, "close"); });
}

}  // namespace py
