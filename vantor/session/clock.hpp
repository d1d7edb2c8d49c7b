// The session's clock is the `time` module of our namespace, looked up at each
// use, so that a host (or a test) may put its own clock in place.
#pragma once

#include "common/py/module_globals.hpp"
#include "common/py/number.hpp"

namespace vantor::session {

inline py::object now(py::handle module) {
    return py::call_method(py::global(module, "time"), "time");
}

inline void pause(py::handle module, py::handle seconds) {
    py::call_method(py::global(module, "time"), "sleep", seconds);
}

inline void pause(py::handle module, double seconds) { pause(module, py::from_double(seconds)); }

}  // namespace vantor::session
