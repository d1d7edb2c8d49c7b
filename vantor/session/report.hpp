// The end of a live session: the series' last point, the outcome, and the
// report handed to the host.
#pragma once

#include "vantor/session/session.hpp"

namespace vantor::session {

void report(const session& s);

}  // namespace vantor::session
