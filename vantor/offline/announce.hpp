// The line an offline evaluation prints before it starts, through the
// built-in print, so that it goes wherever sys.stdout goes.
#pragma once

#include "common/py/call.hpp"
#include "common/py/module_state.hpp"

namespace vantor::offline {

inline void announce(const char* line) { py::call(py::builtin("print"), py::str_from(line)); }

}  // namespace vantor::offline
