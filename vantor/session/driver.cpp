// A live session from the host's call to its report: start-up, the light
// wait, the graph, the history and the spin loop.
#include "vantor/session/driver.hpp"

#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/session/clock.hpp"
#include "vantor/session/report.hpp"
#include "vantor/session/results.hpp"
#include "vantor/settings/session_mode.hpp"

namespace vantor::session {
namespace {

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
bool spin_is_over(const session& s) {
    if (!s.rovanti.bet_time_closed(s.at)) {
        return false;
    }
    pause(s.module, 0.2);
    return s.rovanti.can_I_bet(s.at);
}

int read_result_at(const session& s, int position) {
    return normalize_result(s.rovanti.result_check(s.at, position));
}

// The table's last 13 results, oldest first, then the latest once more
// unless it is the one already at the end.
void seed_history(session& s) {
    if (spin_is_over(s)) {
        for (int position = 13; position >= 1; --position) {
            s.recent.push_back(read_result_at(s, position));
        }
    }
    if (spin_is_over(s)) {
        const int last = read_result_at(s, 1);
        if (s.recent.empty() || s.recent.back() != last) {
            s.recent.push_back(last);
        }
    }
}

// The host's table as the live rules see it.
class host_seat {
public:
    explicit host_seat(session& s) : s_(s) {}

    bool table_limit_ok(const core::area& attempt, py::handle unit_amt) const {
        py::object stake = py::object::steal(PyNumber_Float(unit_amt.ptr()));
        return s_.placer.table_limit_ok(attempt.key, stake);
    }

    bool can_bet() const { return s_.rovanti.can_I_bet(s_.at); }

    bool place(const core::area& attempt, py::handle unit_amt, const money& cash) const {
        add_point(s_);
        if (s_.graph) {
            s_.graph->update_graph(s_.label, s_.spins, s_.balances, unit_amt);
            s_.graph->keep_alive();
        }
        return s_.placer.place_area(unit_amt, click_action(attempt), attempt.key, cash.balance,
                                    cash.initial_balance);
    }

    bool spin_over() const { return spin_is_over(s_); }

    int read_result() const {
        ++s_.spin;
        return read_result_at(s_, 1);
    }

private:
    session& s_;
};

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
    cash = core::open_money<python_numbers>(
        py::object::borrow(args.base_unit), py::object::borrow(args.initial_balance),
        py::object::borrow(args.goal), py::object::borrow(args.max_loss));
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
    host_seat seat(s);
    core::play_spins(s.cash, s.ladder, s.recent, seat);
    report(s);
}

}  // namespace vantor::session
