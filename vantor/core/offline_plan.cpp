/*
 * Picks the number type a run is played on: int amounts become counts through in_units, doubles
 * become counts when in_cents yields a plan, and otherwise the doubles are played as they are.
 */
#include "vantor/core/offline_plan.hpp"

namespace vantor::core {

std::optional<native_plan> make_plan(money base_unit, money initial_balance, money goal,
                                     money max_loss) {
    const std::optional<interpreter_plan> amounts =
        interpreter_amounts(base_unit, initial_balance, goal, max_loss);
    if (!amounts) {
        return std::nullopt;
    }
    if (const auto* whole = std::get_if<plan<std::int64_t>>(&*amounts)) {
        return in_units(*whole);
    }
    const auto& doubles = std::get<plan<double>>(*amounts);
    if (std::optional<plan<counted>> counts = in_cents(doubles)) {
        return *counts;
    }
    return doubles;
}

}  // namespace vantor::core
