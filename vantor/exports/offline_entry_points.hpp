// What the offline entry points share: the evaluation's state in the
// module, and their own identities, which a sibling runs straight through.
#pragma once

#include "common/py/method.hpp"
#include "vantor/exports/entry_points.hpp"
#include "vantor/offline/percentage.hpp"

namespace vantor::exports {

// What the offline evaluation keeps while the module lives.
offline::evaluation_state& evaluation_state();

// The offline entry points as this module bound them.
inline offline::own_functions own_functions(PyObject* module) {
    return {{py::as_method(vantor_simulator), module}, {py::as_method(vantor_percentage), module}};
}

}  // namespace vantor::exports
