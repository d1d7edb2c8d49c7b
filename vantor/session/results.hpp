// A raw result from the host as the ladder sees it.
#pragma once

#include "common/py/object.hpp"

namespace vantor::session {

// What stands for a result that cannot be read.
inline constexpr int unreadable_result = -1;

// The interpreter's int() of `raw`, or unreadable_result when that raises
// an Exception; the error is cleared. Any other exception (KeyboardInterrupt,
// SystemExit, ...) propagates. An int beyond the range of int also becomes
// unreadable_result: like it, it lies in no area.
int normalize_result(py::handle raw);

}  // namespace vantor::session
