// Choice of each ladder step's target: the area that has waited longest for a
// hit in the recent results, avoiding numbers already hit during the current
// ladder where possible. Ties always go to the candidate listed first, so the
// choice is deterministic.
#pragma once

#include <array>
#include <bitset>
#include <initializer_list>
#include <span>
#include <utility>

namespace vantor::core {

// Age of a number that does not occur in the history.
inline constexpr int never_seen_age = 1000000000;

enum class hilo_mode { ftw, fixed_high, fixed_low };
enum class side { high, low };

// Normalised results, oldest first; -1 marks an unreadable result. Values
// outside 0..36 belong to no area. A session's history only grows, and each
// choice asks for ages, so it keeps where each value last came up rather than
// the results themselves: a choice costs the same on the first spin as on
// the millionth.
class history {
public:
    history() { last_seen_.fill(-1); }
    history(std::initializer_list<int> results) : history() {
        for (int r : results) {
            push_back(r);
        }
    }

    void push_back(int result);
    bool empty() const { return size_ == 0; }
    int back() const { return back_; }

    // 1 if n is the newest result, k if its newest occurrence is k-th from
    // the end, never_seen_age if it does not occur. Only -1..36 are kept:
    // any other value reads as never seen.
    int age_of(int n) const;
    // The side of the newest result from 1 to 36, if any.
    const side* newest_side() const { return has_side_ ? &newest_side_ : nullptr; }

private:
    static constexpr int lowest_kept = -1;
    std::array<long long, 38> last_seen_{};  // index value + 1, -1 for never
    long long size_ = 0;
    int back_ = 0;
    bool has_side_ = false;
    side newest_side_ = side::high;
};
// Numbers 1..36 hit since the ladder was last reset, indexed by number.
using hit_set = std::bitset<37>;

// 1 if n is the newest result, k if its newest occurrence is k-th from the
// end, never_seen_age if it does not occur.
int age_of(int n, const history& rec);
// Age of the group's most recent hit: the smallest age of its numbers.
// nums must not be empty.
int group_age(std::span<const int> nums, const history& rec);

// Fixed modes return their side; ftw follows the newest result on a side and
// defaults to high.
side pick_ec_side(hilo_mode mode, const history& rec);
// The dozen holding the coldest sixline. allowed must be non-empty and hold
// only dozens 1..3.
int pick_dozen_from_allowed(std::span<const int> allowed, const history& rec);
// The colder of dozen d's two sixlines (d in 1..3).
int pick_sixline_in_dozen(int d, const history& rec);

// The following pick the coldest candidate that holds no forbidden number,
// or the coldest of all candidates when each holds one.

// A corner base of sixline b: 3b-2 or 3b-1.
int pick_corner_in_sixline(int b, const hit_set& forbidden, const history& rec);
// A street of sixline b: b or b+1.
int pick_street_from_sixline(int b, const hit_set& forbidden, const history& rec);
// One of the splits (a, b), (b, c) of street r's numbers a, b, c.
std::pair<int, int> pick_split_in_street(int r, const hit_set& forbidden, const history& rec);
// n or m.
int pick_single_from_split(int n, int m, const hit_set& forbidden, const history& rec);

}  // namespace vantor::core
