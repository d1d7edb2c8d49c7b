#include "vantor/session/placement.hpp"

#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/session/clock.hpp"

namespace vantor::session {
namespace {

// A short chip-and-double plan is reported as "need more than 1 value to
// unpack", not in the interpreter's words.
void need_more_values(Py_ssize_t count) {
    PyErr_Format(PyExc_ValueError, "need more than %zd value%.1s to unpack", count,
                 count == 1 ? "" : "s");
}

// `for _ in range(count): body()`.
template <class Body>
void repeat(py::handle count, Body&& body) {
    py::object times = py::call(py::builtin("range"), count);
    py::object iterator = py::iterate(times);
    while (py::next(iterator)) {
        body();
    }
}

}  // namespace

void click_action::operator()(const host::rovanti& rovanti, const host::table_id& at) const {
    switch (area_.key) {
    case core::payout_key::even:
        if (area_.chosen_side == core::side::high) {
            rovanti.click_on_second_half(at);
        } else {
            rovanti.click_on_first_half(at);
        }
        return;
    case core::payout_key::dozen:
        rovanti.click_on_twelve(at, py::from_long(area_.target));
        return;
    case core::payout_key::six:
        rovanti.click_on_six(at, py::from_long(area_.target));
        return;
    case core::payout_key::corner:
        rovanti.click_on_square(at, py::from_long(area_.target));
        return;
    case core::payout_key::street:
        rovanti.click_on_triple(at, py::from_long(area_.target));
        return;
    case core::payout_key::split:
        rovanti.click_on_cheval(at, py::from_long(area_.target), py::from_long(area_.second));
        return;
    case core::payout_key::single:
        rovanti.click_on_number(at, py::from_long(area_.target));
        return;
    }
}

placement::placement(py::handle module, const host::table_id& at)
    : module_(module), rovanti_(module), at_(at) {}

bool placement::table_limit_ok(core::payout_key kind, py::handle stake) const {
    py::object rounded = py::round2(py::from_double(py::as_double(stake)));
    py::object limits = rovanti_.max_bets(at_);
    py::object position = py::from_long(core::limit_position(kind));
    return py::less_equal(rounded, py::getitem(limits, position));
}

bool placement::place_area(py::handle amount, const click_action& click, core::payout_key kind,
                           py::handle balance, py::handle initial_balance) const {
    py::object amt = py::round2(amount);
    if (py::less_equal(amt, py::from_long(0))) {
        return true;
    }
    if (!table_limit_ok(kind, amt)) {
        return false;
    }
    py::object plan = rovanti_.optimize_bet_placement(at_, amt);
    if (host::rovanti::is_old_way(plan)) {
        place_by_counts(amt, click, balance, initial_balance);
    } else {
        place_with_doubles(amt, click, balance, initial_balance);
    }
    return true;
}

// A mapping chip -> clicks: select each chip, then click the area that often.
void placement::place_by_counts(py::handle amount, const click_action& click, py::handle balance,
                                py::handle initial_balance) const {
    py::object counts = rovanti_.find_best_combination(at_, amount);
    py::object pairs = py::call_method(counts, "items");
    py::object iterator = py::iterate(pairs);
    while (py::object pair = py::next(iterator)) {
        auto [chip, clicks] = py::unpack_two(pair);
        rovanti_.click_at_base_unit(at_, chip, balance, initial_balance);
        repeat(clicks, [&] {
            click(rovanti_, at_);
            pause(module_, 0.05);
        });
    }
}

// Parallel sequences: at each position at most one chip on the area, then
// that many presses of the table's double button. The host's sequences are
// indexed at each use, as they are read.
void placement::place_with_doubles(py::handle amount, const click_action& click, py::handle balance,
                                   py::handle initial_balance) const {
    auto [bets, doubles] =
        py::unpack_two(rovanti_.optimize_bet_placement(at_, amount), need_more_values);
    const Py_ssize_t positions = PyObject_Size(bets.get());
    if (positions < 0) {
        py::throw_error();
    }
    py::object zero = py::from_long(0);
    const double pause_before_double = host::rovanti::double_press_pause(at_);
    for (Py_ssize_t i = 0; i < positions; ++i) {
        py::object index = py::from_long(i);
        if (py::not_equal(py::getitem(bets, index), zero)) {
            rovanti_.click_at_base_unit(at_, py::getitem(bets, index), balance, initial_balance);
            click(rovanti_, at_);
            pause(module_, 0.05);
        }
        if (py::not_equal(py::getitem(doubles, index), zero)) {
            repeat(py::getitem(doubles, index), [&] {
                pause(module_, pause_before_double);
                rovanti_.click_at_double(at_, initial_balance);
            });
        }
    }
}

}  // namespace vantor::session
