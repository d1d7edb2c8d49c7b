/*
 * Runs one attempt at a time: the current step picks a target inside its parent's, the result is
 * recorded in the hit set, and settling either advances the attempt counter or clears everything.
 * The choose and pick calls select anew, while the derive methods return the stored choice and
 * fill it, up through its parents, only when empty. Choices and hits therefore last across steps
 * until a win or a lost ladder resets them. Call prepare, then record, then settle for each staked
 * attempt.
 */
#include "vantor/core/ladder.hpp"

#include "vantor/core/geometry.hpp"

#include <algorithm>
#include <cstddef>

namespace vantor::core {
namespace {

// The dozens that overlap the side: the ladder's High/Low window.
std::array<int, 2> window(side chosen) {
    // Low ends at 18, halfway through dozen 2, so dozen 2 belongs to both windows and a dozen bet
    // can reach past the chosen side.
    if (chosen == side::low) {
        return {1, 2};
    }
    return {2, 3};
}

template <class Numbers>
bool contains(const Numbers& numbers, int result) {
    return std::ranges::find(numbers, result) != numbers.end();
}

}  // namespace

side ladder::derive_side(const history& recent) {
    if (!chosen_hilo_) {
        chosen_hilo_ = pick_ec_side(mode_, recent);
    }
    return *chosen_hilo_;
}

int ladder::choose_dozen(const history& recent) {
    return pick_dozen_from_allowed(window(derive_side(recent)), recent);
}

int ladder::derive_dozen(const history& recent) {
    if (!chosen_dozen_) {
        chosen_dozen_ = choose_dozen(recent);
    }
    return *chosen_dozen_;
}

int ladder::choose_sixline(const history& recent) {
    return pick_sixline_in_dozen(derive_dozen(recent), recent);
}

int ladder::derive_sixline(const history& recent) {
    if (!chosen_sixline_) {
        chosen_sixline_ = choose_sixline(recent);
    }
    return *chosen_sixline_;
}

int ladder::derive_street(const history& recent) {
    if (!chosen_street_) {
        chosen_street_ =
            pick_street_from_sixline(derive_sixline(recent), hit_during_progression_, recent);
    }
    return *chosen_street_;
}

std::pair<int, int> ladder::derive_split(const history& recent) {
    if (!chosen_split_) {
        chosen_split_ =
            pick_split_in_street(derive_street(recent), hit_during_progression_, recent);
    }
    return *chosen_split_;
}

// Repeated attempts at a step overwrite that step's own choice but keep its parent's, so the next
// step narrows the target of the last attempt.
area ladder::prepare(const history& recent) {
    const hit_set& forbidden = hit_during_progression_;
    switch (stage_) {
    case 1:
        chosen_hilo_ = pick_ec_side(mode_, recent);
        return {payout_key::even, *chosen_hilo_, 0, 0};
    case 2:
        chosen_dozen_ = choose_dozen(recent);
        return {payout_key::dozen, side::high, *chosen_dozen_, 0};
    case 3:
        chosen_sixline_ = choose_sixline(recent);
        return {payout_key::six, side::high, *chosen_sixline_, 0};
    case 4:
        chosen_corner_base_ = pick_corner_in_sixline(derive_sixline(recent), forbidden, recent);
        return {payout_key::corner, side::high, *chosen_corner_base_, 0};
    case 5:
        // The street comes from the sixline, not from step 4's corner, which no later step reads.
        chosen_street_ = pick_street_from_sixline(derive_sixline(recent), forbidden, recent);
        return {payout_key::street, side::high, *chosen_street_, 0};
    case 6:
        chosen_split_ = pick_split_in_street(derive_street(recent), forbidden, recent);
        return {payout_key::split, side::high, chosen_split_->first, chosen_split_->second};
    default: {
        // The split kept from the last attempt of step 6.
        const auto [n, m] = derive_split(recent);
        chosen_single_ = pick_single_from_split(n, m, forbidden, recent);
        return {payout_key::single, side::high, *chosen_single_, 0};
    }
    }
}

void ladder::record(int result) {
    // The bounds also keep 0 and out-of-range values from being used as a set index.
    if (1 <= result && result <= 36) {
        hit_during_progression_.set(static_cast<std::size_t>(result));
    }
}

// An empty optional equals no value, so a target never chosen loses. Zero gives dozen 0, which is
// outside both windows.
bool ladder::wins(int result) const {
    switch (stage_) {
    case 1:
        return (chosen_hilo_ == side::high && is_high(result)) ||
               (chosen_hilo_ == side::low && is_low(result));
    case 2:
        return chosen_dozen_ == dozen_of(result);
    case 3:
        return chosen_sixline_ && contains(sixline_numbers(*chosen_sixline_), result);
    case 4:
        return chosen_corner_base_ &&
               contains(corner_numbers_from_base(*chosen_corner_base_), result);
    case 5:
        return chosen_street_ && contains(street_numbers(*chosen_street_), result);
    case 6:
        return chosen_split_ && (chosen_split_->first == result || chosen_split_->second == result);
    default:
        return chosen_single_ == result;
    }
}

// Recording must come first: a win clears the hit set, and recording afterwards would carry the
// winning number into the next ladder.
settlement ladder::settle(int result) {
    if (wins(result)) {
        reset();
        return settlement::won;
    }
    if (lose()) {
        reset();
        return settlement::ladder_lost;
    }
    return settlement::lost;
}

bool ladder::lose() {
    ++stage_try_;
    // With three attempts at step 3, the counter goes to 1 and 2 and stays there; the third loss
    // moves to step 4 at 0.
    if (stage_try_ < stage_max[static_cast<std::size_t>(stage_ - 1)]) {
        return false;
    }
    if (stage_ < last_step) {
        ++stage_;
        stage_try_ = 0;
        return false;
    }
    // The counters stay at their end values here; settle resets them.
    return true;
}

void ladder::reset() {
    stage_ = 1;
    stage_try_ = 0;
    chosen_hilo_.reset();
    chosen_dozen_.reset();
    chosen_sixline_.reset();
    chosen_corner_base_.reset();
    chosen_street_.reset();
    chosen_split_.reset();
    chosen_single_.reset();
    hit_during_progression_.reset();
}

}  // namespace vantor::core
