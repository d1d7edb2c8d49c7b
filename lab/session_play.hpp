// One live session of the strategy at the demo's table, played natively: the
// same rules as Vantor_Strategy (core/live_rules.hpp) over the player's
// floats, and the table's own view of it, as the backtest reads it.
#pragma once

#include "lab/demo_table.hpp"
#include "lab/double_numbers.hpp"
#include "lab/settings.hpp"
#include "lab/wheel.hpp"
#include "vantor/core/live_rules.hpp"
#include "vantor/core/round2.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vantor::lab {

// round(x, 2) of the value last asked for again: a session asks for the
// same stake many times over, at every spin at the same level.
class repeated_round2 {
public:
    double operator()(double x) {
        if (x != in_) {
            in_ = x;
            out_ = core::round2(x);
        }
        return out_;
    }

private:
    double in_ = 0.0;
    double out_ = 0.0;
};

// The demo's to_cents: money as whole cents; std::invalid_argument for a
// fraction of a cent.
std::int64_t to_cents(double amount);

struct session_record {
    long long first_spin = 0;  // spins the table had played before the session
    long long spins = 0;
    long long stakes = 0;
    bool finished = false;  // false when the results ended first
    core::stop stopped = core::stop::goal;
    core::session_outcome outcome = core::session_outcome::won;
    double strategy_balance = 0.0;  // the strategy's own count
    long long start_cents = 0;
    long long end_cents = 0;  // the table's count
    long long largest_stake = 0;
    int deepest_step = 0;
    long long lost_ladders = 0;
    std::vector<long long> lost_ladders_at;  // the table's spins that lost them
    long long longest_lost_run = 0;
    long long unforeseen_stakes = 0;  // stakes not where the ladder's rules put them
    long long next_level = 1;         // the ladder as the table saw it at the end
    int next_step = 1;
    long long drawdown = 0;  // the balance's largest fall from its high before, in cents
};

// Follows the session through the spins the table plays, knowing only the
// stakes and the ladder's rules, as demo/ladder_story.py does.
class session_watch {
public:
    void begin(const settings& given, long long start_cents);
    void played(const played_spin& spin);
    void finish(session_record& record) const;

private:
    double base_unit_ = 0.0;
    repeated_round2 round_stake_;
    int stage_ = 1;
    int tries_ = 0;
    long long level_ = 1;
    long long peak_ = 0;
    long long high_ = 0;
    long long lost_run_ = 0;
    session_record seen_;
};

// The caller asked the lab to stop.
struct play_stopped {};

// The results of a record, in order.
class record_results {
public:
    record_results(const std::uint8_t* results, std::size_t count, const std::atomic<bool>& stop)
        : results_(results), count_(count), stop_(stop) {}

    int next() {
        if (stop_.load(std::memory_order_relaxed)) {
            throw play_stopped{};
        }
        if (next_ == count_) {
            throw results_ended{};
        }
        return results_[next_++];
    }

private:
    const std::uint8_t* results_;
    std::size_t count_;
    const std::atomic<bool>& stop_;
    std::size_t next_ = 0;
};

// A session's own wheel, which ends a session that runs longer than its
// allowance of spins as a record's end would.
class wheel_results {
public:
    wheel_results(std::uint64_t seed, std::uint64_t session, long long spins,
                  const std::atomic<bool>& stop)
        : wheel_(seed, session), left_(screen_results + spins), stop_(stop) {}

    int next() {
        if (stop_.load(std::memory_order_relaxed)) {
            throw play_stopped{};
        }
        if (left_ == 0) {
            throw results_ended{};
        }
        --left_;
        return wheel_.draw();
    }

private:
    wheel wheel_;
    long long left_;
    const std::atomic<bool>& stop_;
};

using record_table = demo_table<record_results, session_watch>;
using wheel_table = demo_table<wheel_results, session_watch>;

// Plays one session at the table from where it stands.
template <class Source>
session_record play_session(demo_table<Source, session_watch>& table, session_watch& watch,
                            const settings& given);

}  // namespace vantor::lab
