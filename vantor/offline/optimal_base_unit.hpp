// The best of a table's base units, as Vantor_Optimal_Base_Unit finds it.
#pragma once

#include "common/py/object.hpp"
#include "vantor/offline/percentage.hpp"

namespace vantor::offline {

struct search_arguments {
    py::handle casino, table, currency, initial_balance, goal, max_loss, username;
};

// (base unit, percentage) of the best of the table's base units, each
// eligible one rated by the namespace's Vantor_Percentage.
py::object optimal_base_unit(py::handle module, evaluation_state& state,
                             const search_arguments& given, const own_functions& own);

}  // namespace vantor::offline
