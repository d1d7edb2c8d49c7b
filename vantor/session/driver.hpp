// A whole live session at one table, from the host's call to its report.
#pragma once

#include "vantor/session/session.hpp"

namespace vantor::session {

void run(py::handle module, const arguments& args);

}  // namespace vantor::session
