// The demo's table (demo/casino_table.py) as the backtest runs it: betting
// open for 15 s of every 25 s cycle, a spin played once its cycle is over, on
// a clock that only the sleeps move. The clock reads epoch seconds plus the
// sleeps, as the demo's does; an epoch of today's size rounds the sleeps the
// same way.
#pragma once

#include "vantor/core/ladder.hpp"

#include <array>
#include <cstdint>

namespace vantor::lab {

// The table needs a result that its source does not have.
struct results_ended {};

inline constexpr int screen_results = 13;

// One spin the table played, as the backtest's table keeps it.
struct played_spin {
    long long index;  // 1 for the table's first spin
    int number;
    long long stake;       // cents on the area, 0 without a stake
    core::payout_key key;  // the area's kind, when staked
    long long returned;    // cents paid back, the stake included
    long long balance;     // the player's cents after the spin
};

// Whether a stake on the area wins on the number.
bool area_wins(const core::area& area, int number);

// `Source` gives the results (next(), throwing results_ended when it has no
// more); `Observer` sees each spin as it is played (played(const played_spin&)).
template <class Source, class Observer>
class demo_table {
public:
    static constexpr double open_seconds = 15.0;
    static constexpr double cycle_seconds = 25.0;
    static constexpr double wait_margin = 1e-6;
    static constexpr double epoch = 1.8e9;

    demo_table(Source& source, Observer& observer) : source_(source), observer_(observer) {
        for (int i = 0; i < screen_results; ++i) {
            push_result(source_.next());
        }
    }

    long long spins_played() const { return played_; }
    long long balance() const { return balance_; }

    void start_session(long long cents) { balance_ = cents; }

    void sleep(double seconds) { slept_ += seconds; }

    // Once the finished spins are played, the spins played are the whole
    // cycles elapsed, elapsed // cycle: their start is exact, and so is the
    // time since it, which is elapsed % cycle (Sterbenz).
    bool is_open() {
        play_finished_spins();
        return elapsed() - cycle_start() < open_seconds;
    }

    void wait_until_open() {
        if (!is_open()) {
            wait_until(cycle_start() + cycle_seconds);
        }
    }

    void wait_until_closed() {
        if (is_open()) {
            wait_until(cycle_start() + open_seconds);
        }
    }

    // The position-th latest result, 1 = latest; position in 1..13.
    int result(int position) {
        play_finished_spins();
        return screen_[static_cast<std::size_t>((newest_ + screen_results + 1 - position) %
                                                screen_results)];
    }

    void place_chip(const core::area& area, long long cents) {
        if (!is_open()) {
            return;
        }
        stake_ += cents;
        area_ = area;
        balance_ -= cents;
    }

    void double_stakes() {
        if (!is_open()) {
            return;
        }
        balance_ -= stake_;
        stake_ *= 2;
    }

    // Gives the stakes on the table back, as for a spin that never comes.
    void return_stakes() {
        balance_ += stake_;
        stake_ = 0;
    }

private:
    double elapsed() const { return (epoch + slept_) - epoch; }
    double cycle_start() const { return static_cast<double>(played_) * cycle_seconds; }

    void wait_until(double offset) {
        const double left = offset - elapsed();
        sleep((left > 0.0 ? left : 0.0) + wait_margin);
        play_finished_spins();
    }

    void play_finished_spins() {
        while (elapsed() >= static_cast<double>(played_ + 1) * cycle_seconds) {
            play_spin();
        }
    }

    void play_spin() {
        const int number = source_.next();
        ++played_;
        const long long returned =
            stake_ != 0 && area_wins(area_, number) ? stake_ * core::pay(area_.key) : 0;
        balance_ += returned;
        observer_.played(played_spin{played_, number, stake_, area_.key, returned, balance_});
        push_result(number);
        stake_ = 0;
    }

    void push_result(int number) {
        newest_ = (newest_ + 1) % screen_results;
        screen_[static_cast<std::size_t>(newest_)] = number;
    }

    Source& source_;
    Observer& observer_;
    double slept_ = 0.0;
    long long played_ = 0;
    long long balance_ = 0;
    long long stake_ = 0;
    core::area area_{};
    std::array<int, screen_results> screen_{};
    int newest_ = screen_results - 1;
};

}  // namespace vantor::lab
