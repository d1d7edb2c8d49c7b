// The betting ladder of a live session: seven steps, each narrowing the last
// step's target, from an even chance down to a single number. A win restarts
// the ladder; a ladder lost to the end restarts it too, and its caller, which
// owns the money, raises the stake level.
#pragma once

#include "vantor/core/payout.hpp"
#include "vantor/core/selection.hpp"

#include <array>
#include <optional>
#include <utility>

namespace vantor::core {

inline constexpr int last_step = 7;

// Attempts allowed at each step, indexed by step - 1: 36 in all.
inline constexpr std::array<int, last_step> stage_max{1, 1, 3, 3, 3, 7, 18};

// The area of one attempt, fixed when the attempt is prepared.
struct area {
    payout_key key;
    side chosen_side;  // even chance only
    int target;        // dozen, sixline, corner base, street, split's first number or single
    int second;        // split's second number only
};

// What a staked attempt came to.
enum class settlement { won, lost, ladder_lost };

class ladder {
public:
    explicit ladder(hilo_mode mode) : mode_(mode) {}

    int stage() const { return stage_; }
    int stage_try() const { return stage_try_; }
    const hit_set& hit_during_progression() const { return hit_during_progression_; }

    // Chooses the current step's target afresh on the history and returns the
    // attempt's area. A parent target not chosen yet is derived first, the
    // way its own step chooses it.
    area prepare(const history& recent);

    // Every result read counts, staked or not; only 1..36 enter the hit set.
    void record(int result);

    // Settles the attempt last prepared on its result, already recorded: a
    // win restarts the ladder, a loss uses up one attempt, and the last loss
    // of the last step restarts the ladder as lost.
    settlement settle(int result);

private:
    bool wins(int result) const;
    // Whether the attempt just lost was the last one of the last step.
    bool lose();
    void reset();

    side derive_side(const history& recent);
    int choose_dozen(const history& recent);
    int derive_dozen(const history& recent);
    int choose_sixline(const history& recent);
    int derive_sixline(const history& recent);
    int derive_street(const history& recent);
    std::pair<int, int> derive_split(const history& recent);

    hilo_mode mode_;
    int stage_ = 1;
    int stage_try_ = 0;
    std::optional<side> chosen_hilo_;
    std::optional<int> chosen_dozen_;
    std::optional<int> chosen_sixline_;
    std::optional<int> chosen_corner_base_;
    std::optional<int> chosen_street_;
    std::optional<std::pair<int, int>> chosen_split_;
    std::optional<int> chosen_single_;
    hit_set hit_during_progression_;
};

}  // namespace vantor::core
