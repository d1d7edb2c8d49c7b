/*
 * Turns the step, the history and the targets kept so far into one bet, then judges a result
 * against it. prepare() picks the current step's target afresh and overwrites the kept one, while
 * the parent it narrows comes from an accessor that chooses only when nothing is kept. wins()
 * reads the kept target of the current step, so it must be asked before lose(), which may move the
 * step on.
 */
#include "vantor/session/ladder.hpp"

#include "vantor/table/geometry.hpp"

#include <algorithm>
#include <cstddef>

namespace vantor::session {
namespace {

using table::History;
using table::Side;

// The dozens that overlap the side: the ladder's High/Low window.
std::array<int, 2> window(Side side) {
    // Dozen 2 holds 13 to 24 and so lies on both sides: after low it may still be chosen, with 19
    // to 24 in it.
    if (side == Side::low) {
        return {1, 2};
    }
    return {2, 3};
}

template <class Numbers>
bool contains(const Numbers& numbers, int result) {
    return std::ranges::find(numbers, result) != numbers.end();
}

}  // namespace

Side Ladder::side(const History& recent) {
    if (!chosen_hilo_) {
        chosen_hilo_ = table::pick_ec_side(mode_, recent);
    }
    return *chosen_hilo_;
}

int Ladder::choose_dozen(const History& recent) {
    return table::pick_dozen_from_allowed(window(side(recent)), recent);
}

int Ladder::dozen(const History& recent) {
    // Reuses the dozen step 2 last bet on, so that step 3 narrows that bet; choose_dozen() would
    // pick again on the newer history.
    if (!chosen_dozen_) {
        chosen_dozen_ = choose_dozen(recent);
    }
    return *chosen_dozen_;
}

int Ladder::choose_sixline(const History& recent) {
    return table::pick_sixline_in_dozen(dozen(recent), recent);
}

int Ladder::sixline(const History& recent) {
    if (!chosen_sixline_) {
        chosen_sixline_ = choose_sixline(recent);
    }
    return *chosen_sixline_;
}

int Ladder::street(const History& recent) {
    if (!chosen_street_) {
        chosen_street_ =
            table::pick_street_from_sixline(sixline(recent), hit_during_progression_, recent);
    }
    return *chosen_street_;
}

std::pair<int, int> Ladder::split(const History& recent) {
    if (!chosen_split_) {
        chosen_split_ =
            table::pick_split_in_street(street(recent), hit_during_progression_, recent);
    }
    return *chosen_split_;
}

Area Ladder::prepare(const History& recent) {
    // Steps 4 to 7 pass the numbers hit since the last reset to their pickers; steps 1 to 3 choose
    // without them.
    const table::HitSet& forbidden = hit_during_progression_;
    switch (stage_) {
    case 1:
        chosen_hilo_ = table::pick_ec_side(mode_, recent);
        return {PayoutKey::even, *chosen_hilo_, 0, 0};
    case 2:
        chosen_dozen_ = choose_dozen(recent);
        return {PayoutKey::dozen, Side::high, *chosen_dozen_, 0};
    case 3:
        chosen_sixline_ = choose_sixline(recent);
        return {PayoutKey::six, Side::high, *chosen_sixline_, 0};
    case 4:
        chosen_corner_base_ = table::pick_corner_in_sixline(sixline(recent), forbidden, recent);
        return {PayoutKey::corner, Side::high, *chosen_corner_base_, 0};
    case 5:
        // Goes back to the sixline, not to the corner of step 4, which no later step narrows.
        chosen_street_ = table::pick_street_from_sixline(sixline(recent), forbidden, recent);
        return {PayoutKey::street, Side::high, *chosen_street_, 0};
    case 6:
        chosen_split_ = table::pick_split_in_street(street(recent), forbidden, recent);
        return {PayoutKey::split, Side::high, chosen_split_->first, chosen_split_->second};
    default: {
        // The split kept from the last attempt of step 6.
        const auto [n, m] = split(recent);
        chosen_single_ = table::pick_single_from_split(n, m, forbidden, recent);
        return {PayoutKey::single, Side::high, *chosen_single_, 0};
    }
    }
}

void Ladder::record(int result) {
    if (1 <= result && result <= 36) {
        hit_during_progression_.set(static_cast<std::size_t>(result));
    }
}

bool Ladder::wins(int result) const {
    switch (stage_) {
    case 1:
        return (chosen_hilo_ == Side::high && table::is_high(result)) ||
               (chosen_hilo_ == Side::low && table::is_low(result));
    case 2:
        return chosen_dozen_ == table::dozen_of(result);
    case 3:
        return chosen_sixline_ && contains(table::sixline_numbers(*chosen_sixline_), result);
    case 4:
        return chosen_corner_base_ &&
               contains(table::corner_numbers_from_base(*chosen_corner_base_), result);
    case 5:
        return chosen_street_ && contains(table::street_numbers(*chosen_street_), result);
    case 6:
        return chosen_split_ && (chosen_split_->first == result || chosen_split_->second == result);
    default:
        // An empty optional equals no int, so this is false when no single has been prepared.
        return chosen_single_ == result;
    }
}

bool Ladder::lose() {
    ++stage_try_;
    // Step 3 allows 3 attempts: two losses return here, and the third moves on to step 4 with the
    // count back at 0.
    if (stage_try_ < STAGE_MAX[static_cast<std::size_t>(stage_ - 1)]) {
        return false;
    }
    if (stage_ < last_step) {
        ++stage_;
        stage_try_ = 0;
        return false;
    }
    // Step and count stay as they are, so until reset_ladder() a further loss returns true again.
    return true;
}

void Ladder::reset_ladder() {
    stage_ = 1;
    stage_try_ = 0;
    // A target left set would be reused by its accessor if asked before its own step has chosen
    // again.
    chosen_hilo_.reset();
    chosen_dozen_.reset();
    chosen_sixline_.reset();
    chosen_corner_base_.reset();
    chosen_street_.reset();
    chosen_split_.reset();
    chosen_single_.reset();
    hit_during_progression_.reset();
}

}  // namespace vantor::session
