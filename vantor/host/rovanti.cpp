/*
 * Forwards each method to the host function of the same name through the private `call` helper,
 * turning C++ values into Python ones on the way in and truth values into bool on the way out. The
 * class keeps only the module handle, so calls share no other state here. Methods declared void
 * drop whatever the host returns. Two helpers, is_old_way and double_press_pause, decide locally
 * and never call the host.
 */
#include "vantor/host/rovanti.hpp"

#include "common/py/number.hpp"

namespace vantor::host {

// Python truthiness decides, so a host answer of 1 counts as true and None or 0 as false; the same
// holds for the other bool queries.
bool rovanti::is_light(const table_id& at) const {
    return py::truth(call("is_light", at.casino, at.table));
}

void rovanti::mute(const table_id& at) const { call("mute", at.casino, at.table); }

void rovanti::speak_message() const { call("speak_message"); }

bool rovanti::bet_time_closed(const table_id& at) const {
    return py::truth(call("bet_time_closed", at.casino, at.table));
}

bool rovanti::can_I_bet(const table_id& at) const {
    return py::truth(call("can_I_bet", at.casino, at.table));
}

// The result is handed back unconverted, leaving the caller to interpret whatever object the host
// gives.
py::object rovanti::result_check(const table_id& at, int position) const {
    return call("result_check", at.casino, at.table, py::from_long(position));
}

py::object rovanti::max_bets(const table_id& at) const {
    return call("max_bets", at.casino, at.table);
}

// The fixed 1 sits between currency and amount; arguments go by position, so dropping it would
// shift both values after it.
py::object rovanti::optimize_bet_placement(const table_id& at, py::handle amount) const {
    return call("optimize_bet_placement", at.casino, at.table, at.currency, py::from_long(1),
                amount, at.version);
}

// Compares by Python equality, not identity, so an equal string built elsewhere matches. The text
// must equal the host's exactly, case included.
bool rovanti::is_old_way(py::handle plan) { return py::equal(plan, py::str_from("Old way")); }

// An exact match on the casino's name gives 0.5 seconds; every other value, including a different
// spelling, gives 0.2.
double rovanti::double_press_pause(const table_id& at) {
    return py::equal(at.casino, py::str_from("Stake_us")) ? 0.5 : 0.2;
}

// Unlike optimize_bet_placement, this passes no constant before the amount.
py::object rovanti::find_best_combination(const table_id& at, py::handle amount) const {
    return call("find_best_combination", at.casino, at.table, at.currency, amount, at.version);
}

void rovanti::click_at_base_unit(const table_id& at, py::handle chip, py::handle balance,
                                 py::handle initial_balance) const {
    call("click_at_base_unit", at.casino, at.table, at.currency, chip, balance, initial_balance,
         at.version);
}

// Takes neither currency nor balance, unlike click_at_base_unit; the two argument lists are not
// interchangeable.
void rovanti::click_at_double(const table_id& at, py::handle initial_balance) const {
    call("click_at_double", at.casino, at.table, initial_balance, at.version);
}

void rovanti::click_on_first_half(const table_id& at) const {
    call("click_on_first_half", at.casino, at.table);
}

void rovanti::click_on_second_half(const table_id& at) const {
    call("click_on_second_half", at.casino, at.table);
}

void rovanti::click_on_twelve(const table_id& at, py::handle dozen) const {
    call("click_on_twelve", at.casino, at.table, dozen);
}

void rovanti::click_on_six(const table_id& at, py::handle sixline) const {
    call("click_on_six", at.casino, at.table, sixline);
}

// The host function takes a fourth argument, which is always 0 from here.
void rovanti::click_on_square(const table_id& at, py::handle corner_base) const {
    call("click_on_square", at.casino, at.table, corner_base, py::from_long(0));
}

void rovanti::click_on_triple(const table_id& at, py::handle street) const {
    call("click_on_triple", at.casino, at.table, street);
}

void rovanti::click_on_cheval(const table_id& at, py::handle first, py::handle second) const {
    call("click_on_cheval", at.casino, at.table, first, second);
}

void rovanti::click_on_number(const table_id& at, py::handle number) const {
    call("click_on_number", at.casino, at.table, number);
}

// Takes separate handles instead of a table_id, so a caller with no version can use it.
py::object rovanti::get_base_units(py::handle casino, py::handle table, py::handle currency) const {
    return call("get_base_units", casino, table, currency);
}

py::object rovanti::format_time(py::handle seconds) const { return call("format_time", seconds); }

void rovanti::save_balance(py::handle series) const { call("save_balance", series); }

void rovanti::save_data(py::handle record) const { call("save_data", record); }

// Eleven values go by position in the host's order, and only from_addr goes by keyword. The fields
// are nearly all plain handles, so a swapped pair would still compile.
void rovanti::send_email(const email& report) const {
    py::call_with_keywords(host_function("send_email"),
                           {report.casino, report.table, report.to_addr, report.outcome,
                            report.currency, report.base_unit, report.initial_balance,
                            report.balance, report.goal, report.total_time, report.strategy},
                           {{"from_addr", report.from_addr}});
}

}  // namespace vantor::host
