// When a call's native spins stop at an opening: about every millisecond,
// counted over the whole call, the clock read every few thousand spins.
#pragma once

#include <chrono>
#include <cstdint>

namespace vantor::offline {

class opening_clock {
public:
    opening_clock() : last_opening_(clock::now()) {}

    // The spins to make before the next count.
    std::uint32_t spins_left() const { return until_read_; }

    // Counts spins made, which a streak may take past spins_left(). Returns
    // whether an opening is due now: once the clock has found one due, a run
    // in progress gets as many spins again to end, so that most openings fall
    // between runs, where the namespace is read again anyway.
    bool count_spins(std::uint32_t made) {
        until_read_ = made < until_read_ ? until_read_ - made : 0;
        if (until_read_ != 0) {
            return false;
        }
        if (due_) {
            return true;
        }
        read();
        return false;
    }

    // Counts a run's end as one more spin; returns whether an opening is due.
    bool count_run() {
        if (--until_read_ == 0) {
            read();
        }
        return due_;
    }

    void opened() {
        due_ = false;
        last_opening_ = clock::now();
        until_read_ = spins_between_reads;
    }

private:
    using clock = std::chrono::steady_clock;

    // A few microseconds of spins at today's speed between reads.
    static constexpr clock::duration opening_interval = std::chrono::milliseconds(1);
    static constexpr std::uint32_t spins_between_reads = 4096;

    void read() {
        until_read_ = spins_between_reads;
        if (clock::now() - last_opening_ >= opening_interval) {
            due_ = true;
        }
    }

    clock::time_point last_opening_;
    std::uint32_t until_read_ = spins_between_reads;
    bool due_ = false;
};

}  // namespace vantor::offline
