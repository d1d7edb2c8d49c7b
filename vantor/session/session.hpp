// One live session's state, created by the host's call and dropped when it
// returns. Money values are the host's own Python numbers, computed with the
// interpreter's number protocol so that ints stay ints.
#pragma once

#include "common/py/object.hpp"
#include "common/py/sequence.hpp"
#include "vantor/core/ladder.hpp"
#include "vantor/core/live_rules.hpp"
#include "vantor/host/dore_reror.hpp"
#include "vantor/host/rovanti.hpp"
#include "vantor/session/placement.hpp"
#include "vantor/session/python_numbers.hpp"

#include <optional>

namespace vantor::session {

// The host's arguments, as passed.
struct arguments {
    py::handle casino, table, currency, base_unit, initial_balance, goal, max_loss, number, to_addr,
        version, live_stats;
};

using money = core::live_money<python_numbers>;

struct session {
    session(py::handle module, const arguments& args, core::hilo_mode mode);

    py::handle module;
    host::table_id at;
    host::rovanti rovanti;
    py::handle to_addr;
    placement placer;
    py::object label;
    py::object start_time;
    money cash;
    core::ladder ladder;
    core::history recent;
    long long spin = 1;  // 1 + the results read by the spin loop
    py::object spins;    // one point per stake placed, and a final one
    py::object balances;
    std::optional<host::live_graph> graph;  // only when the host asked for it
};

// A point of the balance series: the spins read so far, and the balance.
inline void add_point(const session& s) {
    py::object spins_read = py::object::steal(PyLong_FromLongLong(s.spin - 1));
    py::append(s.spins, spins_read);
    py::append(s.balances, s.cash.balance);
}

}  // namespace vantor::session
