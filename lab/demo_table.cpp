/*
 * Decides whether a stake wins on a number, by a test picked from the area's kind; it keeps no
 * state, and demo_table asks it for each spin that has a stake.
 */
#include "lab/demo_table.hpp"

#include "vantor/core/geometry.hpp"

#include <algorithm>

namespace vantor::lab {
namespace {

template <class Numbers>
bool holds(const Numbers& numbers, int number) {
    return std::ranges::find(numbers, number) != numbers.end();
}

}  // namespace

bool area_wins(const core::area& area, int number) {
    switch (area.key) {
    case core::payout_key::even:
        return area.chosen_side == core::side::high ? core::is_high(number) : core::is_low(number);
    case core::payout_key::dozen:
        return core::dozen_of(number) == area.target;
    case core::payout_key::six:
        return holds(core::sixline_numbers(area.target), number);
    case core::payout_key::corner:
        return holds(core::corner_numbers_from_base(area.target), number);
    case core::payout_key::street:
        return holds(core::street_numbers(area.target), number);
    case core::payout_key::split:
        // A split names its two numbers outright, in target and second, so no list is searched.
        return number == area.target || number == area.second;
    case core::payout_key::single:
        break;
    }
    // Single numbers end here, as would a key that no case names.
    return number == area.target;
}

}  // namespace vantor::lab
