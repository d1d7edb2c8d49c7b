// The money side of the ladder: stakes, payouts, the peak and the level.
#pragma once

#include "common/py/object.hpp"
#include "vantor/core/ladder.hpp"
#include "vantor/session/session.hpp"

namespace vantor::session {

// round(base_unit * level_mult, 2).
py::object unit_amount(const money& cash);

// The stake leaves the balance once it is on the table.
void take_stake(money& cash, py::handle unit_amt);

// Settles the attempt on `area` staked with `unit_amt`, whose result was just
// recorded: a win pays into the balance (back to level 1 when the balance
// reached its last peak); a ladder lost to the end raises the level fivefold.
void settle(session& s, const core::area& area, py::handle unit_amt, int result);

}  // namespace vantor::session
