/*
 * Plays one live session of the strategy at a demo table and records it from two sides.
 * play_session opens the strategy's money, ladder and history and hands them, with a lab_seat, to
 * core::play_spins, which acts on the table through that seat. Meanwhile session_watch follows the
 * spins and rebuilds the ladder from stakes and returns alone, so its view can differ from the
 * strategy's. The watch must be started with begin before the session's first spin and read with
 * finish after the last.
 */
#include "lab/session_play.hpp"

#include "vantor/core/round2.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace vantor::lab {

// Accepts a miss of at most 1e-6 of a cent, which absorbs float noise: 0.29 * 100 gives
// 28.999999999999996 and becomes 29, while 0.295 gives 29.5 and throws.
std::int64_t to_cents(double amount) {
    const double hundredfold = amount * 100;
    const double cents = std::nearbyint(hundredfold);
    // The comparison is negated so that NaN throws too; an infinity also fails it, since inf - inf
    // is NaN.
    if (!(std::fabs(hundredfold - cents) <= 1e-6) || std::fabs(cents) > exact_int_limit) {
        throw std::invalid_argument(std::to_string(amount) + " is not a whole number of cents");
    }
    return static_cast<std::int64_t>(cents);
}

void session_watch::begin(const settings& given, long long start_cents) {
    base_unit_ = given.base_unit;
    stage_ = 1;
    tries_ = 0;
    level_ = 1;
    peak_ = to_cents(core::round2(given.balance));
    high_ = start_cents;
    lost_run_ = 0;
    seen_ = session_record{};
}

void session_watch::played(const played_spin& spin) {
    ++seen_.spins;
    // The high is raised first, so a new high measures a fall of 0. From a high of 10000, balances
    // of 9500, 10200 and 9900 leave the drawdown at 500.
    high_ = std::max(high_, spin.balance);
    seen_.drawdown = std::max(seen_.drawdown, high_ - spin.balance);
    // A spin without a stake counts as a spin and can move the high, but leaves the ladder where
    // it was.
    if (spin.stake == 0) {
        return;
    }
    const int step = static_cast<int>(core::index_of(spin.key)) + 1;
    const double next_stake = round_stake_(base_unit_ * static_cast<double>(level_));
    // Compared before the ladder moves below, while stage_ and level_ still describe the stake due
    // on this spin.
    if (step != stage_ || spin.stake != to_cents(next_stake)) {
        ++seen_.unforeseen_stakes;
    }
    ++seen_.stakes;
    seen_.largest_stake = std::max(seen_.largest_stake, spin.stake);
    seen_.deepest_step = std::max(seen_.deepest_step, step);
    if (spin.returned != 0) {
        // A win goes back to the first step, but the level returns to 1 only when the balance has
        // regained its peak; below that, the next ladder starts at the same level.
        if (spin.balance >= peak_) {
            peak_ = spin.balance;
            level_ = 1;
        }
        stage_ = 1;
        tries_ = 0;
        lost_run_ = 0;
        return;
    }
    ++tries_;
    if (tries_ < core::stage_max[static_cast<std::size_t>(stage_ - 1)]) {
        return;
    }
    tries_ = 0;
    if (stage_ < core::last_step) {
        ++stage_;
        return;
    }
    stage_ = 1;
    // Tested in floating point before the multiplication, so level_ itself cannot overflow.
    if (static_cast<double>(level_) * core::level_raise > exact_int_limit) {
        throw std::range_error("the stake level passed 2**53, beyond the lab's exact range");
    }
    level_ *= core::level_raise;
    ++seen_.lost_ladders;
    ++lost_run_;
    seen_.longest_lost_run = std::max(seen_.longest_lost_run, lost_run_);
    seen_.lost_ladders_at.push_back(spin.index);
}

// Fills in only what the watch knows; the fields that play_session sets itself are left alone.
void session_watch::finish(session_record& record) const {
    record.spins = seen_.spins;
    record.stakes = seen_.stakes;
    record.largest_stake = seen_.largest_stake;
    record.deepest_step = seen_.deepest_step;
    record.lost_ladders = seen_.lost_ladders;
    record.lost_ladders_at = seen_.lost_ladders_at;
    record.longest_lost_run = seen_.longest_lost_run;
    record.unforeseen_stakes = seen_.unforeseen_stakes;
    record.next_level = level_;
    record.next_step = stage_;
    record.drawdown = seen_.drawdown;
}

namespace {

constexpr double click_pause = 0.05;
constexpr double result_pause = 0.2;

// The demo host's gates: each waits until it can answer true.
template <class Table>
void spin_over(Table& table) {
    table.wait_until_closed();
    table.sleep(result_pause);
    table.wait_until_open();
}

// The table's last 13 results, oldest first, then the latest once more
// unless it is the one already at the end.
template <class Table>
void seed_history(Table& table, core::history& recent) {
    // No chips are placed while the history is gathered, so the watch sees no stake in this
    // stretch.
    spin_over(table);
    for (int position = screen_results; position >= 1; --position) {
        recent.push_back(table.result(position));
    }
    spin_over(table);
    const int last = table.result(1);
    if (recent.empty() || recent.back() != last) {
        recent.push_back(last);
    }
}

[[noreturn]] void cannot_build(double amount) {
    throw std::invalid_argument(std::to_string(amount) + " cannot be built from the chips");
}

template <class Table>
class lab_seat {
public:
    // Keeps references to the table and the settings, so both must outlive the seat.
    lab_seat(Table& table, const settings& given)
        : table_(table), given_(given), counts_(given.chips.size()) {}

    bool table_limit_ok(const core::area& attempt, double unit_amt) {
        const double rounded = round_stake_(unit_amt);
        return rounded <=
               given_.limits[static_cast<std::size_t>(core::limit_position(attempt.key))];
    }

    bool can_bet() {
        table_.wait_until_open();
        return true;
    }

    // False means the stake is over the table's limit and nothing was placed; an amount that
    // rounds to zero or less counts as done without a click. Both plans work out the whole stake
    // before the first click, so an amount the chips cannot make throws with none laid.
    bool place(const core::area& attempt, double unit_amt,
               const core::live_money<double_numbers>&) {
        const double amount = round_stake_(unit_amt);
        if (amount <= 0) {
            return true;
        }
        if (!table_limit_ok(attempt, amount)) {
            return false;
        }
        if (given_.plan == chip_plan::old_way) {
            place_by_counts(attempt, amount);
        } else {
            place_with_doubles(attempt, amount);
        }
        return true;
    }

    bool spin_over() {
        // The qualifier is needed because this member hides the free function of the same name.
        lab::spin_over(table_);
        return true;
    }

    int read_result() { return table_.result(1); }

private:
    void click(const core::area& attempt, std::int64_t chip) {
        table_.place_chip(attempt, chip);
        table_.sleep(click_pause);
    }

    // The demo's chip counts: largest chip first, as often as it fits.
    void place_by_counts(const core::area& attempt, double amount) {
        std::int64_t remaining = to_cents(amount);
        std::vector<std::int64_t>& counts = counts_;
        const std::size_t chips = given_.chips.size();
        // Chips of 500, 100 and 50 make 750 as one, two and one. Every entry is written, so no
        // count survives from the stake before.
        for (std::size_t i = 0; i < chips; ++i) {
            const std::int64_t chip = given_.chips[i];
            // Most stakes are a few small chips: no division for the large ones.
            counts[i] = chip > remaining ? 0 : remaining / chip;
            remaining -= counts[i] * chip;
        }
        if (remaining != 0) {
            cannot_build(amount);
        }
        for (std::size_t i = 0; i < chips; ++i) {
            for (std::int64_t n = 0; n < counts[i]; ++n) {
                click(attempt, given_.chips[i]);
            }
        }
    }

    // The demo's chips and doubles: terms chip * 2**presses, each the largest
    // chip that fits doubled as often as it still fits, placed from the most
    // presses to the fewest.
    void place_with_doubles(const core::area& attempt, double amount) {
        struct term {
            int presses;
            std::int64_t chip;
        };
        std::array<term, 128> terms;  // NOLINT(cppcoreguidelines-pro-type-member-init)
        std::size_t count = 0;
        std::int64_t remaining = to_cents(amount);
        // Each term takes more than half of what remains, so even the largest amount to_cents
        // accepts needs far fewer than 128.
        while (remaining > 0) {
            const auto chip =
                std::ranges::find_if(given_.chips, [&](std::int64_t c) { return c <= remaining; });
            if (chip == given_.chips.end() || count == terms.size()) {
                cannot_build(amount);
            }
            // The exponent of the largest power of two that fits: 750 over a chip of 100 is 7, so
            // 2 presses, taking 400 and leaving 350.
            const int presses =
                static_cast<int>(std::bit_width(static_cast<std::uint64_t>(remaining / *chip))) - 1;
            terms[count++] = {presses, *chip};
            remaining -= *chip << presses;
        }
        // Terms can arrive out of order: with chips of 500 and 10, 580 gives 500 with no press,
        // then 10 with three. Equal presses keep the larger chip first.
        std::stable_sort(terms.begin(), terms.begin() + static_cast<std::ptrdiff_t>(count),
                         [](const term& a, const term& b) { return a.presses > b.presses; });
        for (std::size_t i = 0; i < count; ++i) {
            click(attempt, terms[i].chip);
            // A press doubles everything already laid, so a term gets only the presses that later
            // terms do not share. For 750 from chips of 100 and 50: 100, double, 100, double, 100,
            // 50.
            const int doubles =
                i + 1 < count ? terms[i].presses - terms[i + 1].presses : terms[i].presses;
            for (int press = 0; press < doubles; ++press) {
                table_.sleep(given_.double_pause);
                table_.double_stakes();
            }
        }
    }

    Table& table_;
    const settings& given_;
    std::vector<std::int64_t> counts_;  // per chip, for the stake being placed
    repeated_round2 round_stake_;
};

}  // namespace

template <class Source>
session_record play_session(demo_table<Source, session_watch>& table, session_watch& watch,
                            const settings& given) {
    session_record record;
    record.first_spin = table.spins_played();
    record.start_cents = to_cents(given.balance);
    table.start_session(record.start_cents);
    watch.begin(given, record.start_cents);
    auto cash = core::open_money<double_numbers>(given.base_unit, given.balance, given.goal,
                                                 given.loss_limit);
    core::ladder rungs(given.mode);
    core::history recent;
    lab_seat seat(table, given);
    // Seeding sits inside the try because the results can run out there too. Only results_ended is
    // caught; play_stopped and other failures leave without a record.
    try {
        seed_history(table, recent);
        record.stopped = core::play_spins(cash, rungs, recent, seat);
        record.finished = true;
        record.outcome = core::outcome_of(cash);
        record.strategy_balance = cash.balance;
    } catch (const results_ended&) {
        table.return_stakes();
    }
    // Read after any stakes have been returned, so an unfinished session's closing balance takes
    // them into account.
    record.end_cents = table.balance();
    watch.finish(record);
    return record;
}

// The template's body is visible only in this source, so another kind of results needs its own
// instantiation here.
template session_record play_session(record_table&, session_watch&, const settings&);
template session_record play_session(wheel_table&, session_watch&, const settings&);

}  // namespace vantor::lab
