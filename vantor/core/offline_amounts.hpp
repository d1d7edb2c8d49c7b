// A simulated run's amounts in native numbers: each the very value that the
// interpreter computes for it from the arguments, fixed before the first spin.
#pragma once

#include "vantor/core/progression.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace vantor::core {

// A money value as the interpreter holds it: an int or a float.
using money = std::variant<std::int64_t, double>;

template <class Number>
struct plan {
    Number start;                      // round(initial_balance, 2), the first balance
    Number floor;                      // initial_balance - max_loss
    Number target;                     // initial_balance + goal
    std::array<Number, steps> bet;     // round(8 * base_unit * prog[step], 2)
    std::array<Number, steps> stake;   // round(bet, 2): what a spin takes
    std::array<Number, steps> payout;  // 36 * base_unit * prog[step]: what a hit returns
};

// All ints stay ints, as the interpreter keeps them; with a float anywhere,
// every amount is a double, the ints converting exactly.
using interpreter_plan = std::variant<plan<std::int64_t>, plan<double>>;

// The amounts of a run on these arguments, or nothing when native arithmetic
// could part from the interpreter's: an int too large to convert exactly or
// to keep from overflowing, or limits that leave an int balance unbounded.
std::optional<interpreter_plan> interpreter_amounts(money base_unit, money initial_balance,
                                                    money goal, money max_loss);

}  // namespace vantor::core
