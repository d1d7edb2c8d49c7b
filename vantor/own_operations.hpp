// The function objects this module created at import. An operation that
// calls a sibling may take a shortcut into its C++ code only while the
// namespace still holds the module's own function.
#pragma once

#include "common/py/object.hpp"

namespace vantor {

enum class operation { strategy, simulator, percentage, optimal_base_unit };

// Records the functions just bound in `module`'s namespace.
void remember_own_operations(py::handle module);

bool is_own(operation which, py::handle candidate);

}  // namespace vantor
