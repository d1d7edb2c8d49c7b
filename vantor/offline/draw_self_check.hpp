// Whether this interpreter's randint(0, 36) draws as the native draws do, on
// a private generator: checked before the first native draw of the process,
// and again by later calls until a check gives its verdict. A `random` that
// differs in a way the identity checks cannot see (a 3.12 release of its own,
// say) then costs speed, never exactness.
#pragma once

#include "vantor/offline/shared_generator.hpp"

#include <optional>

namespace vantor::offline {

// The verdict once known in this process; false while the check runs, for a
// call made from inside it.
std::optional<bool> native_draws_verdict();

// Runs the check on a new instance of the found generator's class and keeps
// its verdict for the process. Runs Python code. A check that raises leaves
// the verdict to a later check: an Exception sends this call the plain way,
// anything else (KeyboardInterrupt, say) propagates.
bool check_native_draws(const shared_generator& found);

}  // namespace vantor::offline
