// What a lab session is played with: the player's amounts, as floats, and
// the demo table's chips, limits and chip plan.
#pragma once

#include "vantor/core/payout.hpp"
#include "vantor/core/selection.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace vantor::lab {

enum class chip_plan { old_way, doubles };

struct settings {
    double base_unit;
    double balance;
    double goal;
    double loss_limit;
    core::hilo_mode mode;
    chip_plan plan;
    std::vector<std::int64_t> chips;                // cents, largest first, as the plans try them
    std::array<double, core::payout_kinds> limits;  // in the host's order, straight-up first
    double double_pause;                            // seconds before each press of double
};

}  // namespace vantor::lab
