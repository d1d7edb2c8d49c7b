/*
 * Turns a growing record of results into picks by comparing ages, a larger age meaning a longer
 * wait. push_back notes where each value last came up, group_age reduces an area to the age of its
 * youngest number, and coldest or a like loop takes the oldest area. The picks that receive a
 * hit_set first mark areas holding a hit number as not viable, which counts only while another
 * candidate is viable. Only push_back changes the history.
 */
#include "vantor/core/selection.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <ranges>

#include "vantor/core/geometry.hpp"

namespace vantor::core {

namespace {

struct candidate {
    int age;
    bool viable;
};

bool is_hit(const hit_set& forbidden, int n) {
    // The range is tested first because bitset::test throws for an index past its end, and a
    // negative n would convert to a huge one. Zero and -1 therefore never count as hits.
    return 1 <= n && n <= 36 && forbidden.test(static_cast<std::size_t>(n));
}

candidate score_area(std::span<const int> nums, const hit_set& forbidden, const history& rec) {
    const bool clean = std::ranges::none_of(nums, [&](int n) { return is_hit(forbidden, n); });
    return {group_age(nums, rec), clean};
}

// Position of the oldest candidate, the first listed winning ties. Candidates
// that are not viable compete only when none is.
std::size_t coldest(std::span<const candidate> cands) {
    assert(!cands.empty());
    const bool any_viable = std::ranges::any_of(cands, &candidate::viable);
    // Ages are at least 1, so -1 ranks an excluded candidate below every other.
    const auto rank = [any_viable](const candidate& c) {
        // With ages 50 (not viable) and 3 (viable) the ranks are -1 and 3, so the second wins;
        // were neither viable, 50 would win.
        return any_viable && !c.viable ? -1 : c.age;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < cands.size(); ++i) {
        if (rank(cands[i]) > rank(cands[best])) {
            best = i;
        }
    }
    return best;
}

// Only checked by assertions, hence unused in release builds.
[[maybe_unused]] bool is_dozen(int d) { return 1 <= d && d <= 3; }

// The two sixlines of dozen d, as sixlines_in_dozen gives them, without
// its allocation: the choices run on every spin.
std::array<int, 2> sixlines_of(int d) {
    assert(is_dozen(d));
    // A sixline goes by the number of its first street: dozen 2 gives 5 and 7, which cover streets
    // 5 to 8.
    return {4 * d - 3, 4 * d - 1};
}

// Age of the dozen's coldest sixline.
int dozen_age(int d, const history& rec) {
    // Ages start at 1, so the first sixline always replaces this.
    int oldest = 0;
    for (int s : sixlines_of(d)) {
        oldest = std::max(oldest, group_age(sixline_numbers(s), rec));
    }
    return oldest;
}

}  // namespace

void history::push_back(int result) {
    if (lowest_kept <= result && result <= 36) {
        // Stored before size_ grows, so the newest result gets age size_ - seen = 1. Slot 0 holds
        // -1 and slot 37 holds 36.
        last_seen_[static_cast<std::size_t>(result - lowest_kept)] = size_;
    }
    // A result on neither side leaves the earlier side standing, so ftw keeps following it.
    if (is_high(result) || is_low(result)) {
        has_side_ = true;
        newest_side_ = is_high(result) ? side::high : side::low;
    }
    back_ = result;
    // Values that are not kept count too, and so age all the others by one.
    ++size_;
}

int history::age_of(int n) const {
    if (n < lowest_kept || n > 36) {
        return never_seen_age;
    }
    const long long seen = last_seen_[static_cast<std::size_t>(n - lowest_kept)];
    if (seen < 0) {
        return never_seen_age;
    }
    return static_cast<int>(size_ - seen);
}

int age_of(int n, const history& rec) { return rec.age_of(n); }

int group_age(std::span<const int> nums, const history& rec) {
    assert(!nums.empty());
    // Stays as it is only when none of the numbers has been seen; ages 4, 12 and never seen give
    // 4.
    int youngest = never_seen_age;
    for (int n : nums) {
        youngest = std::min(youngest, age_of(n, rec));
    }
    return youngest;
}

side pick_ec_side(hilo_mode mode, const history& rec) {
    if (mode == hilo_mode::fixed_high) {
        return side::high;
    }
    if (mode == hilo_mode::fixed_low) {
        return side::low;
    }
    const side* newest = rec.newest_side();
    return newest != nullptr ? *newest : side::high;
}

int pick_dozen_from_allowed(std::span<const int> allowed, const history& rec) {
    assert(!allowed.empty());
    assert(std::ranges::all_of(allowed, is_dozen));
    // Every candidate is viable: the oldest wins, the first listed on a tie.
    std::size_t best = 0;
    // A dozen is as old as its older sixline: ages 3 and 20 beat 10 and 12.
    int best_age = dozen_age(allowed[0], rec);
    for (std::size_t i = 1; i < allowed.size(); ++i) {
        const int age = dozen_age(allowed[i], rec);
        if (age > best_age) {
            best = i;
            best_age = age;
        }
    }
    return allowed[best];
}

int pick_sixline_in_dozen(int d, const history& rec) {
    const auto sixlines = sixlines_of(d);
    const std::array cands{
        candidate{group_age(sixline_numbers(sixlines[0]), rec), true},
        candidate{group_age(sixline_numbers(sixlines[1]), rec), true},
    };
    return sixlines[coldest(cands)];
}

int pick_corner_in_sixline(int b, const hit_set& forbidden, const history& rec) {
    const auto bases = corners_in_sixline(b);
    const std::array cands{
        score_area(corner_numbers_from_base(bases[0]), forbidden, rec),
        score_area(corner_numbers_from_base(bases[1]), forbidden, rec),
    };
    return bases[coldest(cands)];
}

int pick_street_from_sixline(int b, const hit_set& forbidden, const history& rec) {
    const std::array streets{b, b + 1};
    const std::array cands{
        score_area(street_numbers(streets[0]), forbidden, rec),
        score_area(street_numbers(streets[1]), forbidden, rec),
    };
    return streets[coldest(cands)];
}

std::pair<int, int> pick_split_in_street(int r, const hit_set& forbidden, const history& rec) {
    const auto [a, b, c] = street_numbers(r);
    // The middle number b lies in both splits, so once it is hit neither is viable and age alone
    // decides.
    const std::array<std::array<int, 2>, 2> splits{{{a, b}, {b, c}}};
    const std::array cands{
        score_area(splits[0], forbidden, rec),
        score_area(splits[1], forbidden, rec),
    };
    const auto& best = splits[coldest(cands)];
    return {best[0], best[1]};
}

int pick_single_from_split(int n, int m, const hit_set& forbidden, const history& rec) {
    const std::array cands{
        candidate{age_of(n, rec), !is_hit(forbidden, n)},
        candidate{age_of(m, rec), !is_hit(forbidden, m)},
    };
    return coldest(cands) == 0 ? n : m;
}

}  // namespace vantor::core
