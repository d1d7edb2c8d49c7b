#include "vantor/session/stakes.hpp"

#include "common/py/number.hpp"

namespace vantor::session {
namespace {

void pay_win(money& cash, const core::area& area, py::handle unit_amt) {
    py::object payout = py::round2(py::multiply(py::from_long(core::pay(area.key)), unit_amt));
    cash.balance = py::round2(py::in_place_add(cash.balance, payout));
    if (py::greater_equal(cash.balance, cash.last_peak)) {
        cash.last_peak = cash.balance;
        cash.level_mult = py::from_long(1);
    }
}

}  // namespace

py::object unit_amount(const money& cash) {
    return py::round2(py::multiply(cash.base_unit, cash.level_mult));
}

void take_stake(money& cash, py::handle unit_amt) {
    cash.balance = py::round2(py::in_place_subtract(cash.balance, unit_amt));
}

void settle(session& s, const core::area& area, py::handle unit_amt, int result) {
    switch (s.ladder.settle(result)) {
    case core::settlement::won:
        pay_win(s.cash, area, unit_amt);
        return;
    case core::settlement::ladder_lost:
        s.cash.level_mult = py::in_place_multiply(s.cash.level_mult, py::from_long(5));
        return;
    case core::settlement::lost:
        return;
    }
}

}  // namespace vantor::session
