/*
 * Plays the live betting rules on a scripted table with plain double arithmetic, then checks why
 * play stopped, how the session is classed and which unit stakes were placed. The local play
 * function starts a new ladder and history, hands them to play_spins with the cash and the seat,
 * and returns what those two hold afterwards. The peak rule is also tested alone, by setting
 * balance and level directly before settle_money.
 */
#include "vantor/core/live_rules.hpp"

#include "vantor/core/round2.hpp"

#include <cstddef>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

// Arithmetic policy for live_money. The in_place functions return their result and leave the
// caller's arguments alone, so for doubles they agree with the plain ones.
struct doubles {
    using number = double;
    static double add(double a, double b) { return a + b; }
    static double subtract(double a, double b) { return a - b; }
    static double multiply(double a, double b) { return a * b; }
    static double in_place_add(double a, double b) { return a + b; }
    static double in_place_subtract(double a, double b) { return a - b; }
    static double in_place_multiply(double a, double b) { return a * b; }
    // The qualifier is needed: inside this struct a plain round2 names this function, which would
    // call itself without end.
    static double round2(double value) { return core::round2(value); }
    static double from_long(long value) { return static_cast<double>(value); }
    static bool greater_equal(double a, double b) { return a >= b; }
    static bool less(double a, double b) { return a < b; }
    static bool equal(double a, double b) { return a == b; }
};

using money = live_money<doubles>;

// A table that opens on every spin and plays the given results; the limit
// refuses stakes above `limit`, `placeable` stakes are placed.
struct scripted_seat {
    std::deque<int> results;
    double limit = 1e9;
    int placeable = 1000000;
    std::vector<double> stakes;

    bool table_limit_ok(const area&, double unit_amt) const { return unit_amt <= limit; }
    bool can_bet() const { return true; }
    bool place(const area&, double unit_amt, const money&) {
        // Compared before it is decremented, so placeable = 1 takes one stake and refuses the
        // second. A refused stake is not listed in stakes.
        if (placeable-- == 0) {
            return false;
        }
        stakes.push_back(unit_amt);
        return true;
    }
    bool spin_over() const { return true; }
    int read_result() {
        const int r = results.front();
        results.pop_front();
        return r;
    }
};

struct played {
    stop stopped;
    money cash;
    std::vector<double> stakes;
};

// Cash and seat are taken by value, so the caller's objects stay as they were and the changed
// copies are returned. With fixed_high, 20 wins at step 1.
played play(money cash, scripted_seat seat, hilo_mode mode = hilo_mode::fixed_high) {
    ladder rungs(mode);
    history recent;
    const stop stopped = play_spins(cash, rungs, recent, seat);
    return {stopped, cash, seat.stakes};
}

TEST(LiveRules, StopsAndOutcomes) {
    struct row {
        const char* name;
        // Both are distances from the starting balance: from 100, goal 1 is reached at 101 and
        // max_loss 2 puts the floor at 98.
        double goal, max_loss;
        std::deque<int> results;
        double limit;
        int placeable;
        stop stopped;
        session_outcome outcome;
        std::size_t stakes;
    };
    const row cases[] = {
        {"goal 0 stops before a stake", 0, 50, {}, 1e9, 9, stop::goal, session_outcome::won, 0},
        {"a high number wins the goal", 1, 50, {20}, 1e9, 9, stop::goal, session_outcome::won, 1},
        // 100 - 1 - 1 = 98 is the floor itself; the next stake would cross it.
        {"the next stake would cross the floor",
         5,
         2,
         {0, 0},
         1e9,
         9,
         stop::loss_limit,
         session_outcome::table_limit,
         2},
        // A stake never takes the balance below the floor; a floor over the
        // start already has it below.
        {"below the floor", 5, -1, {}, 1e9, 9, stop::loss_limit, session_outcome::lost, 0},
        {"the limit refuses the first stake",
         5,
         50,
         {},
         0.5,
         9,
         stop::table_limit,
         session_outcome::tied,
         0},
        {"a stake the table does not take",
         5,
         50,
         {0},
         1e9,
         1,
         stop::not_placed,
         session_outcome::table_limit,
         1},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_seat seat;
        seat.results = c.results;
        seat.limit = c.limit;
        seat.placeable = c.placeable;
        const played p = play(open_money<doubles>(1.0, 100.0, c.goal, c.max_loss), seat);
        EXPECT_EQ(p.stopped, c.stopped);
        // The outcome is read from the cash alone, not from the stop: an unchanged 100 is tied,
        // and 98 on a floor of 98 is not yet lost, so it gives table_limit although the loss limit
        // ended play.
        EXPECT_EQ(outcome_of(p.cash), c.outcome);
        EXPECT_EQ(p.stakes.size(), c.stakes);
    }
}

TEST(LiveRules, ALostLadderRaisesTheLevelAndAWinAtThePeakResetsIt) {
    scripted_seat seat;
    seat.results.assign(36, 0);
    // Level 5 from here; a win at step 1 pays 10 and leaves 100 - 36 - 5 + 10.
    seat.results.push_back(20);
    // Three more wins at level 5 bring the balance back over its peak of 100.
    seat.results.insert(seat.results.end(), {20, 20, 20, 20, 20, 20, 20, 20});
    const played p = play(open_money<doubles>(1.0, 100.0, 1000.0, 500.0), seat);
    ASSERT_GE(p.stakes.size(), 42U);
    // Stake 35 is the last of the 36 lost attempts and stake 36 the first of the next ladder, so
    // the unit rises from 1 to 5 between them.
    EXPECT_EQ(p.stakes[35], 1.0);
    EXPECT_EQ(p.stakes[36], 5.0);
    // 69 after the first win; 74, 79, 84, 89, 94, 99, 104: back at level 1.
    EXPECT_EQ(p.stakes[43], 5.0);
    EXPECT_EQ(p.stakes[44], 1.0);
}

TEST(LiveRules, AWinExactlyAtThePeakCounts) {
    money cash = open_money<doubles>(1.0, 100.0, 10.0, 50.0);
    cash.level_mult = 5;
    cash.balance = 90.0;
    // No stake is deducted here, only the payout of 2 * 5 is added: 90 + 10 meets the peak of 100
    // and resets the level.
    settle_money(cash, settlement::won, payout_key::even, 5.0);
    EXPECT_EQ(cash.balance, 100.0);
    EXPECT_EQ(cash.level_mult, 1.0);
    // The first win put the level back to 1, so it is raised again; 89.99 + 10 = 99.99 then stays
    // just under the peak.
    cash.level_mult = 5;
    cash.balance = 89.99;
    settle_money(cash, settlement::won, payout_key::even, 5.0);
    EXPECT_EQ(cash.level_mult, 5.0);
    EXPECT_EQ(cash.last_peak, 100.0);
}

TEST(LiveRules, OutcomeNames) {
    EXPECT_STREQ(outcome_name(session_outcome::won), "Won");
    EXPECT_STREQ(outcome_name(session_outcome::lost), "Lost");
    EXPECT_STREQ(outcome_name(session_outcome::tied), "Tied");
    EXPECT_STREQ(outcome_name(session_outcome::table_limit), "Table Limit");
}

}  // namespace
}  // namespace vantor::core
