// A live session from the host's call to its report: start-up, the light
// wait, the graph, the history and the spin loop.
#include "vantor/session/driver.hpp"

#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/session/clock.hpp"
#include "vantor/session/report.hpp"
#include "vantor/session/results.hpp"
#include "vantor/session/stakes.hpp"
#include "vantor/settings/session_mode.hpp"

namespace vantor::session {
namespace {

bool reached_goal(const money& cash) {
    return py::greater_equal(cash.balance, py::add(cash.initial_balance, cash.goal));
}

py::object loss_floor(const money& cash) {
    return py::subtract(cash.initial_balance, cash.max_loss);
}

// `balance - unit_amt < initial_balance - max_loss`, its left side computed
// first, as the interpreter does: a host's number type may see the order.
bool stake_crosses_loss_floor(const money& cash, py::handle unit_amt) {
    const py::object after = py::subtract(cash.balance, unit_amt);
    const py::object floor = loss_floor(cash);
    return py::less(after, floor);
}

// Mute once and say the two messages 7 s apart, then poll until the light
// condition is over.
void wait_out_light(const session& s) {
    bool mute_called = false;
    bool message_told = false;
    while (s.rovanti.is_light(s.at)) {
        if (!mute_called) {
            s.rovanti.mute(s.at);
            mute_called = true;
        }
        if (!message_told) {
            s.rovanti.speak_message();
            pause(s.module, py::from_long(7));
            s.rovanti.speak_message();
            message_told = true;
        }
    }
}

void open_graph(session& s) {
    s.graph.emplace(s.module, s.label, s.cash.initial_balance);
    s.graph->update_graph(s.label, py::list_of(py::from_long(0)),
                          py::list_of(s.cash.initial_balance), py::from_long(0));
    s.graph->keep_alive();
}

// Whether the spin that just closed can be read: betting closed, a short
// pause, then the table open again.
bool spin_over(const session& s) {
    if (!s.rovanti.bet_time_closed(s.at)) {
        return false;
    }
    pause(s.module, 0.2);
    return s.rovanti.can_I_bet(s.at);
}

int read_result(const session& s, int position) {
    return normalize_result(s.rovanti.result_check(s.at, position));
}

// The table's last 13 results, oldest first, then the latest once more
// unless it is the one already at the end.
void seed_history(session& s) {
    if (spin_over(s)) {
        for (int position = 13; position >= 1; --position) {
            s.recent.push_back(read_result(s, position));
        }
    }
    if (spin_over(s)) {
        const int last = read_result(s, 1);
        if (s.recent.empty() || s.recent.back() != last) {
            s.recent.push_back(last);
        }
    }
}

// Runs spins until the goal, the loss limit, the table limit or a stake the
// table refuses stops the session.
void play(session& s) {
    money& cash = s.cash;
    for (;;) {
        if (reached_goal(cash)) {
            return;
        }
        py::object unit_amt = unit_amount(cash);
        const core::area area = s.ladder.prepare(s.recent);
        const click_action clicker(area);
        py::object stake = py::object::steal(PyNumber_Float(unit_amt.get()));
        if (!s.placer.table_limit_ok(area.key, stake)) {
            return;
        }
        if (stake_crosses_loss_floor(cash, unit_amt)) {
            return;
        }
        bool staked = false;
        if (s.rovanti.can_I_bet(s.at)) {
            add_point(s);
            if (s.graph) {
                s.graph->update_graph(s.label, s.spins, s.balances, unit_amt);
                s.graph->keep_alive();
            }
            if (!s.placer.place_area(unit_amt, clicker, area.key, cash.balance,
                                     cash.initial_balance)) {
                return;
            }
            take_stake(cash, unit_amt);
            staked = true;
        }
        if (spin_over(s)) {
            ++s.spin;
            const int result = read_result(s, 1);
            s.recent.push_back(result);
            s.ladder.record(result);
            if (staked) {
                settle(s, area, unit_amt, result);
            }
        }
        if (py::less(cash.balance, loss_floor(cash)) || reached_goal(cash)) {
            return;
        }
    }
}

}  // namespace

session::session(py::handle vantor_module, const arguments& args, core::hilo_mode mode)
    : module(vantor_module),
      at{args.casino, args.table, args.currency, args.version},
      rovanti(vantor_module),
      to_addr(args.to_addr),
      placer(vantor_module, at),
      ladder(mode) {
    label = py::str_from("Vantor");
    start_time = now(module);
    cash.base_unit = py::object::borrow(args.base_unit);
    cash.initial_balance = py::round2(args.initial_balance);
    cash.balance = cash.initial_balance;
    cash.last_peak = cash.initial_balance;
    cash.max_loss = py::round2(args.max_loss);
    cash.goal = py::round2(args.goal);
    cash.level_mult = py::from_long(1);
    spins = py::new_list();
    balances = py::new_list();
}

void run(py::handle module, const arguments& args) {
    session s(module, args, settings::resolve_mode(module, args.number));
    wait_out_light(s);
    if (py::truth(args.live_stats)) {
        open_graph(s);
    }
    seed_history(s);
    play(s);
    report(s);
}

}  // namespace vantor::session
