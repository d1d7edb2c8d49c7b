// The betting ladder of a live session: seven steps, each narrowing the last
// step's target, from an even chance down to a single number. A win restarts
// the ladder; a ladder lost to the end raises the stake level (done by the
// caller, which owns the money values).
#pragma once

#include "vantor/table/selection.hpp"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace vantor::session {

// What an attempt bets on, one key per step and in step order.
enum class PayoutKey { even, dozen, six, corner, street, split, single };

inline constexpr int last_step = 7;

// Attempts allowed at each step, indexed by step - 1: 36 in all.
inline constexpr std::array<int, last_step> STAGE_MAX{1, 1, 3, 3, 3, 7, 18};

// Total return per unit staked, the stake included, indexed by PayoutKey.
inline constexpr std::array<int, last_step> PAY{2, 3, 6, 9, 12, 18, 36};

constexpr int pay(PayoutKey key) { return PAY[static_cast<std::size_t>(key)]; }

// The area of one attempt, fixed when the attempt is prepared.
struct Area {
    PayoutKey key;
    table::Side side;  // even chance only
    int target;        // dozen, sixline, corner base, street, split's first number or single
    int second;        // split's second number only
};

class Ladder {
public:
    explicit Ladder(table::Mode mode) : mode_(mode) {}

    int stage() const { return stage_; }
    int stage_try() const { return stage_try_; }
    const table::HitSet& hit_during_progression() const { return hit_during_progression_; }

    // Chooses the current step's target afresh on the history and returns the
    // attempt's area. A parent target not chosen yet is derived first, the
    // way its own step chooses it.
    Area prepare(const table::History& recent);

    // Every result read counts, staked or not; only 1..36 enter the hit set.
    void record(int result);

    // Whether `result` wins the attempt last prepared.
    bool wins(int result) const;

    // Counts a lost attempt. Returns true when it was the last attempt of
    // the last step: the caller then raises the level and resets.
    bool lose();

    void reset_ladder();

private:
    table::Side side(const table::History& recent);
    int choose_dozen(const table::History& recent);
    int dozen(const table::History& recent);
    int choose_sixline(const table::History& recent);
    int sixline(const table::History& recent);
    int street(const table::History& recent);
    std::pair<int, int> split(const table::History& recent);

    table::Mode mode_;
    int stage_ = 1;
    int stage_try_ = 0;
    std::optional<table::Side> chosen_hilo_;
    std::optional<int> chosen_dozen_;
    std::optional<int> chosen_sixline_;
    std::optional<int> chosen_corner_base_;
    std::optional<int> chosen_street_;
    std::optional<std::pair<int, int>> chosen_split_;
    std::optional<int> chosen_single_;
    table::HitSet hit_during_progression_;
};

}  // namespace vantor::session
