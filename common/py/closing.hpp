// Cleanup that runs however a body is left, and keeps the exception being
// raised, as a `finally` block does.
//
// The cleanup of a failure runs in a handler, not in a destructor: a cleanup
// that calls Python code may see its thread ended there (see
// holds_interpreter), and that unwinding may leave a handler but never a
// destructor that runs while another exception unwinds.
#pragma once

#include "common/py/call.hpp"

#include <type_traits>
#include <utility>

namespace py {
namespace detail {

// After `body` failed: the Python error set at that moment is held aside while
// the cleanup runs and set again after it; an error of the cleanup itself
// wins, with the held one as its context. The caller raises its exception
// again. A thread without the interpreter runs no cleanup.
template <class Cleanup>
void clean_up_after_failure(Cleanup& cleanup) {
    if (!holds_interpreter()) {
        return;
    }
    PyObject* held = PyErr_GetRaisedException();
    try {
        cleanup();
    } catch (...) {
        if (!holds_interpreter()) {
            throw;
        }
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

}  // namespace detail

// Runs `body`; when it fails, `undo` runs and the failure is raised again
// unchanged (unless `undo` raises a Python error of its own).
template <class Body, class Undo>
auto on_failure(Body&& body, Undo&& undo) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        detail::clean_up_after_failure(undo);
        throw;
    }
}

// Runs `body`, then `cleanup` on every path. On the ordinary path an error of
// the cleanup is raised as any other; an exception of `body` is raised again
// unchanged after the cleanup.
template <class Body, class Cleanup>
auto with_cleanup(Body&& body, Cleanup&& cleanup) -> decltype(body()) {
    if constexpr (std::is_void_v<decltype(body())>) {
        on_failure(body, cleanup);
        cleanup();
    } else {
        auto result = on_failure(body, cleanup);
        cleanup();
        return result;
    }
}

// Runs `body`, then closes `resource` on every path.
template <class Body>
object with_closing(handle resource, Body&& body) {
    return with_cleanup(body, [&] { call_method(resource, "close"); });
}

}  // namespace py
