// How a simulated run is played natively: on whole counts wherever they are
// exact, on the interpreter's doubles otherwise.
#pragma once

#include "vantor/core/counted_plan.hpp"
#include "vantor/core/offline_amounts.hpp"

#include <optional>
#include <variant>

namespace vantor::core {

using native_plan = std::variant<plan<counted>, plan<double>>;

// The plan of a run on these arguments, or nothing when native arithmetic
// could part from the interpreter's (see interpreter_amounts).
std::optional<native_plan> make_plan(money base_unit, money initial_balance, money goal,
                                     money max_loss);

}  // namespace vantor::core
