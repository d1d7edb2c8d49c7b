// The session's High/Low mode, from the host's `number` argument or, when it
// is 0, from the settings form the host's page saves.
#pragma once

#include "common/py/object.hpp"
#include "vantor/table/selection.hpp"

namespace vantor::session {

table::Mode resolve_mode(py::handle module, py::handle number);

}  // namespace vantor::session
