// The rules of a live session, written once for every table that plays them:
// the strategy's, over the host's Python numbers, and the lab's, over doubles.
// The money is a number type given by `Numbers`, whose operations each make
// one step of the interpreter's arithmetic, in the order it makes them; the
// table is a `Seat`, which waits for the gates, places the chips and reads
// the results.
//
// `Numbers` has a type `number` and the static functions add, subtract,
// multiply, in_place_add, in_place_subtract, in_place_multiply, round2,
// from_long, greater_equal, less and equal.
#pragma once

#include "vantor/core/ladder.hpp"
#include "vantor/core/payout.hpp"
#include "vantor/core/selection.hpp"

namespace vantor::core {

// A ladder lost to the end multiplies the stake level by this.
inline constexpr long level_raise = 5;

// How the host is told a session ended.
enum class session_outcome { won, lost, tied, table_limit };

// "Won", "Lost", "Tied" or "Table Limit".
const char* outcome_name(session_outcome named);

// Why the spin loop stopped. A stake that would cross the loss limit's floor
// stops it as the floor itself does.
enum class stop { goal, loss_limit, table_limit, not_placed };

template <class Numbers>
struct live_money {
    using number = typename Numbers::number;

    number base_unit;
    number initial_balance;  // rounded at start-up, like goal and max_loss
    number goal;
    number max_loss;
    number balance;  // the session's own count, never read back from the table
    number last_peak;
    number level_mult;
};

// The money as a session starts: the balance, its peak and the start are the
// start rounded to two decimals; the loss limit and the goal are rounded
// after it, in that order.
template <class Numbers, class Number>
live_money<Numbers> open_money(const Number& base_unit, const Number& initial_balance,
                               const Number& goal, const Number& max_loss) {
    live_money<Numbers> cash;
    cash.base_unit = base_unit;
    cash.initial_balance = Numbers::round2(initial_balance);
    cash.balance = cash.initial_balance;
    cash.last_peak = cash.initial_balance;
    cash.max_loss = Numbers::round2(max_loss);
    cash.goal = Numbers::round2(goal);
    cash.level_mult = Numbers::from_long(1);
    return cash;
}

template <class Numbers>
bool reached_goal(const live_money<Numbers>& cash) {
    const auto target = Numbers::add(cash.initial_balance, cash.goal);
    return Numbers::greater_equal(cash.balance, target);
}

template <class Numbers>
bool below_loss_floor(const live_money<Numbers>& cash) {
    const auto floor = Numbers::subtract(cash.initial_balance, cash.max_loss);
    return Numbers::less(cash.balance, floor);
}

// `balance - unit_amt < initial_balance - max_loss`, its left side first.
template <class Numbers>
bool stake_crosses_loss_floor(const live_money<Numbers>& cash,
                              const typename Numbers::number& unit_amt) {
    const auto after = Numbers::subtract(cash.balance, unit_amt);
    const auto floor = Numbers::subtract(cash.initial_balance, cash.max_loss);
    return Numbers::less(after, floor);
}

template <class Numbers>
typename Numbers::number unit_amount(const live_money<Numbers>& cash) {
    const auto stake = Numbers::multiply(cash.base_unit, cash.level_mult);
    return Numbers::round2(stake);
}

template <class Numbers>
void take_stake(live_money<Numbers>& cash, const typename Numbers::number& unit_amt) {
    const auto after = Numbers::in_place_subtract(cash.balance, unit_amt);
    cash.balance = Numbers::round2(after);
}

// The money side of a settled attempt: a win pays the stake's total return
// and, back at the last peak or above it, returns the level to 1; a ladder
// lost to the end raises the level.
template <class Numbers>
void settle_money(live_money<Numbers>& cash, settlement settled, payout_key key,
                  const typename Numbers::number& unit_amt) {
    switch (settled) {
    case settlement::won: {
        const auto returned = Numbers::multiply(Numbers::from_long(pay(key)), unit_amt);
        const auto payout = Numbers::round2(returned);
        const auto after = Numbers::in_place_add(cash.balance, payout);
        cash.balance = Numbers::round2(after);
        if (Numbers::greater_equal(cash.balance, cash.last_peak)) {
            cash.last_peak = cash.balance;
            cash.level_mult = Numbers::from_long(1);
        }
        return;
    }
    case settlement::ladder_lost:
        cash.level_mult =
            Numbers::in_place_multiply(cash.level_mult, Numbers::from_long(level_raise));
        return;
    case settlement::lost:
        return;
    }
}

// First match wins: the goal, below the floor, back at the start, and every
// other stop.
template <class Numbers>
session_outcome outcome_of(const live_money<Numbers>& cash) {
    if (reached_goal(cash)) {
        return session_outcome::won;
    }
    if (below_loss_floor(cash)) {
        return session_outcome::lost;
    }
    if (Numbers::equal(cash.balance, cash.initial_balance)) {
        return session_outcome::tied;
    }
    return session_outcome::table_limit;
}

// The spin loop, until one of its stops. Each iteration prepares the ladder's
// next attempt and checks it against the table's limit and the loss floor
// before the gates open; a stake goes on whenever the table takes bets, and
// every result read enters the history and the hit set. The seat offers:
//   bool table_limit_ok(const area&, const number& unit_amt)
//   bool can_bet()
//   bool place(const area&, const number& unit_amt, const live_money&)
//   bool spin_over()
//   int read_result()
template <class Numbers, class Seat>
stop play_spins(live_money<Numbers>& cash, ladder& rungs, history& recent, Seat& seat) {
    for (;;) {
        if (reached_goal(cash)) {
            return stop::goal;
        }
        const auto unit_amt = unit_amount(cash);
        const area attempt = rungs.prepare(recent);
        if (!seat.table_limit_ok(attempt, unit_amt)) {
            return stop::table_limit;
        }
        if (stake_crosses_loss_floor(cash, unit_amt)) {
            return stop::loss_limit;
        }
        bool staked = false;
        if (seat.can_bet()) {
            if (!seat.place(attempt, unit_amt, cash)) {
                return stop::not_placed;
            }
            take_stake(cash, unit_amt);
            staked = true;
        }
        if (seat.spin_over()) {
            const int result = seat.read_result();
            recent.push_back(result);
            rungs.record(result);
            if (staked) {
                settle_money(cash, rungs.settle(result), attempt.key, unit_amt);
            }
        }
        if (below_loss_floor(cash)) {
            return stop::loss_limit;
        }
        if (reached_goal(cash)) {
            return stop::goal;
        }
    }
}

}  // namespace vantor::core
