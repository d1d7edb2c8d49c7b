// A live session's High/Low mode, from the host's `number` argument or, when
// it is 0, from the settings form the host's page saves.
#pragma once

#include "common/py/object.hpp"
#include "vantor/core/selection.hpp"

namespace vantor::settings {

core::hilo_mode resolve_mode(py::handle module, py::handle number);

}  // namespace vantor::settings
