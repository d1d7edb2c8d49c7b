#include "tests/cpp/seeded_state.hpp"
#include "vantor/core/counted_plan.hpp"
#include "vantor/core/native_spins.hpp"
#include "vantor/core/offline_amounts.hpp"
#include "vantor/core/offline_run.hpp"
#include "vantor/core/pocket_draws.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t largest_count = std::int64_t{1} << 47;

double cents(std::int64_t count) { return static_cast<double>(count) / 100.0; }

plan<double> doubles_of(money base_unit, money initial_balance, money goal, money max_loss) {
    const auto amounts = interpreter_amounts(base_unit, initial_balance, goal, max_loss);
    return std::get<plan<double>>(amounts.value());
}

using testing_states::init_genrand;

// Plays the run on doubles and the one on counts side by side on the same
// hits, and fails at the first spin where they part.
void expect_same_play(const plan<double>& doubles, const plan<counted>& counts,
                      const std::vector<bool>& hits) {
    run<double> reference(doubles);
    run<counted> played(counts);
    for (std::size_t spin = 0;; ++spin) {
        ASSERT_EQ(played.goes_on(), reference.goes_on()) << "before spin " << spin;
        if (!reference.goes_on() || spin == hits.size()) {
            break;
        }
        reference.stake();
        played.stake();
        reference.settle(hits[spin]);
        played.settle(hits[spin]);
    }
    EXPECT_EQ(played.end(), reference.end());
}

// Misses up to the last step, a hit at every step, then misses and hits mixed.
std::vector<bool> every_step() {
    std::vector<bool> hits;
    for (std::size_t step = 0; step < steps; ++step) {
        hits.insert(hits.end(), step, false);
        hits.push_back(true);
    }
    hits.insert(hits.end(), steps + 3, false);
    for (int spin = 0; spin < 200; ++spin) {
        hits.push_back(spin % 3 == 0);
    }
    return hits;
}

// The edges of the cents: comparisons a cent or an ulp either side of the
// threshold, half-cent payouts, the largest count, negative amounts, ints
// with floats.
TEST(CountedPlan, CentsOnlyWhereExactAndThenTheSamePlay) {
    const plan<double> tenth =
        doubles_of(0.1, std::int64_t{100}, std::int64_t{20}, std::int64_t{100});
    // At balance 12.34, with a first bet of 0.8: the floor that the stake just
    // reaches, and the target that the balance just reaches.
    const double start = 12.34;
    const double reached_floor = start - 0.8;
    struct edit {
        double start, floor, target;
    };
    const struct {
        const char* name;
        edit amounts;
        bool in_cents;
    } cases[] = {
        {"floor reached", {start, reached_floor, 100.0}, true},
        {"floor an ulp above", {start, std::nextafter(reached_floor, inf), 100.0}, true},
        {"floor an ulp below", {start, std::nextafter(reached_floor, -inf), 100.0}, true},
        {"floor a cent above", {start, reached_floor + 0.01, 100.0}, true},
        {"floor a cent below", {start, reached_floor - 0.01, 100.0}, true},
        {"target reached", {start, 0.0, start}, true},
        {"target an ulp above", {start, 0.0, std::nextafter(start, inf)}, true},
        {"target an ulp below", {start, 0.0, std::nextafter(start, -inf)}, true},
        {"target a cent above", {start, 0.0, start + 0.01}, true},
        {"target a cent below", {start, 0.0, start - 0.01}, true},
        {"negative amounts", {-start, -50.25, -0.005}, true},
        {"zeros", {-0.0, -0.0, 0.0}, true},
        {"largest count", {cents(largest_count), 0.0, cents(largest_count) + 1.0}, false},
        {"largest start", {cents(largest_count - 100), 0.0, cents(largest_count)}, true},
        {"start beyond it", {cents(largest_count + 1), 0.0, cents(largest_count)}, false},
        {"floor beyond it", {start, -cents(largest_count + 1), 100.0}, false},
        {"start between cents", {start + 0.005, 0.0, 100.0}, false},
        {"start an ulp off", {std::nextafter(start, inf), 0.0, 100.0}, false},
        {"NaN floor", {start, nan, 100.0}, false},
        {"infinite target", {start, 0.0, inf}, false},
        {"infinite start", {-inf, 0.0, 100.0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plan<double> doubles = tenth;
        doubles.start = c.amounts.start;
        doubles.floor = c.amounts.floor;
        doubles.target = c.amounts.target;
        const std::optional<plan<counted>> counts = in_cents(doubles);
        ASSERT_EQ(counts.has_value(), c.in_cents);
        if (counts) {
            expect_same_play(doubles, *counts, every_step());
        }
    }
}

// Payouts at or near an odd half cent play on counts too, their hits settled
// on doubles.
TEST(CountedPlan, PayoutsNearHalfACentSettleOnDoubles) {
    const struct {
        money base_unit, initial_balance, goal, max_loss;
        bool in_cents;
    } cases[] = {
        {0.1, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, true},
        {0.07, 333.33, 12.35, 99.99, true},
        {-0.1, std::int64_t{100}, std::int64_t{-20}, std::int64_t{-100}, true},
        {0.25, 100.5, 20.25, 80.75, true},
        // Ints and floats mixed: the balance stays an int against float limits.
        {std::int64_t{2}, std::int64_t{300}, 50.5, 200.25, true},
        {std::int64_t{1}, std::int64_t{100}, std::int64_t{20}, 0.0, true},
        // 36 units pay 4.5 cents, or at step 6 a grouping away from 12.5.
        {0.00125, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, true},
        {0.0011574074074074076, 0.11, 0.02, std::int64_t{1}, true},
        // 0.45 cents a unit, and so 4.5 at step 11.
        {0.000125, std::int64_t{10}, std::int64_t{1}, std::int64_t{10}, true},
        // Units below a cent: 3.6 cents a unit (3.6000000000000005 in the
        // double), 1.44 at step 7, 13.5 and 9e-16 at step 25, 12.5 at step 6.
        {0.001, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, true},
        {0.0001, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, true},
        {1e-5, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, true},
        {0.0011574074074074076, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, true},
        // The same near the largest counts, where the margin is narrowest.
        {0.001, cents(largest_count - 1'000'000), 1000.0, 2000.0, true},
        {0.0001, cents(largest_count - 1'000'000), 1000.0, 2000.0, true},
        {-0.001, -cents(largest_count - 1'000'000), 1000.0, 2000.0, true},
        // Units of half a cent and an eighth stake and pay whole cents.
        {0.005, std::int64_t{10}, std::int64_t{1}, std::int64_t{10}, true},
        {0.125, 50.5, std::int64_t{10}, std::int64_t{40}, true},
        {1.0 / 3.0, std::int64_t{100}, std::int64_t{10}, std::int64_t{100}, true},
        {0.0, std::int64_t{10}, std::int64_t{1}, std::int64_t{10}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << &c - cases);
        const plan<double> doubles = doubles_of(c.base_unit, c.initial_balance, c.goal, c.max_loss);
        const std::optional<plan<counted>> counts = in_cents(doubles);
        ASSERT_EQ(counts.has_value(), c.in_cents);
        if (counts) {
            expect_same_play(doubles, *counts, every_step());
        }
    }
}

// A payout's distance from half a cent, against the margin that the plan's
// bound on its counts leaves: nearly 0.5 for balances around 100, about 0.453
// for balances near 2^47 cents, above the target or down to the floor.
// Beyond it, hits are settled on doubles.
TEST(CountedPlan, PayoutMarginFollowsTheBound) {
    const plan<double> small = doubles_of(0.1, std::int64_t{100}, std::int64_t{20}, 100.0);
    const double near_limit = cents(largest_count - 1'000'000);
    const plan<double> large = doubles_of(0.1, near_limit, 1000.0, 2000.0);
    const plan<double> deep = doubles_of(0.1, 0.0, 1000.0, near_limit);
    const struct {
        const char* name;
        const plan<double>& amounts;
        double off;      // every payout's count plus this
        bool on_counts;  // its hits settled on counts, not on doubles
    } cases[] = {
        {"small, 0.4 off", small, 0.4, true},
        {"small, 0.49 off", small, 0.49, true},
        {"small, a hair under", small, 0.5 - 1e-9, true},
        {"small, a hair under, below", small, -(0.5 - 1e-9), true},
        {"small, a hair over", small, 0.5 - 1e-11, false},
        // Here doubles round a twentieth of the balances to a cent less.
        {"small, nearer", small, 0.5 - 1e-12, false},
        {"large, 0.4 off", large, 0.4, true},
        {"large, a hair under", large, 0.45, true},
        {"large, a hair over", large, 0.46, false},
        // Here doubles round some balances to a cent less.
        {"large, 0.49 off", large, 0.49, false},
        {"deep, a hair under", deep, 0.45, true},
        {"deep, 0.49 off", deep, 0.49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plan<double> doubles = c.amounts;
        for (double& payout : doubles.payout) {
            payout = (std::round(payout * 100.0) + c.off) / 100.0;
        }
        const std::optional<plan<counted>> counts = in_cents(doubles);
        ASSERT_TRUE(counts.has_value());
        EXPECT_EQ(counts->at[3].settled_on_doubles, !c.on_counts);
        expect_same_play(doubles, *counts, every_step());
    }
}

// An amount of a random kind: ints, cents, mills, halves of a cent, any
// double, zeros, the edges of the counts and the values no count holds.
money random_amount(std::mt19937_64& rng, double scale) {
    std::uniform_int_distribution<std::int64_t> whole(-static_cast<std::int64_t>(scale / 10),
                                                      static_cast<std::int64_t>(scale));
    switch (rng() % 9) {
    case 0:
        return whole(rng);
    case 1:
        return cents(whole(rng) * 100 + whole(rng) % 100);
    case 2:
        return static_cast<double>(whole(rng) * 1000 + whole(rng) % 1000) / 1000.0;
    case 3:
        return (static_cast<double>(whole(rng) * 100) + 0.5) / 100.0;
    case 4:
        return std::uniform_real_distribution<double>(-scale / 10, scale)(rng);
    case 5:
        return cents(largest_count - static_cast<std::int64_t>(rng() % 20000));
    case 6:
        return -cents(largest_count - static_cast<std::int64_t>(rng() % 20000));
    default: {
        const double special[] = {0.0, -0.0, 0.005, -0.015, 1e15, 1e300, nan, inf, -inf};
        return special[rng() % std::size(special)];
    }
    }
}

money random_unit(std::mt19937_64& rng) {
    switch (rng() % 6) {
    case 0:
        return static_cast<std::int64_t>(rng() % 10);
    case 1:
        return cents(static_cast<std::int64_t>(rng() % 500) - 20);
    case 2:
        return static_cast<double>(rng() % 5000) / 1000.0;
    case 3:
        return std::uniform_real_distribution<double>(0.0, 3.0)(rng);
    case 4:
        return 1.0 / static_cast<double>(1 + rng() % 1000);
    default:
        return -cents(static_cast<std::int64_t>(rng() % 500));
    }
}

// The proof in practice: on thousands of random arguments and draws, the run
// on counts, played by the native loop in random budgets, makes the same
// spins and ends as the run on doubles drawing one pocket at a time, and
// leaves the generator in the same state.
TEST(CountedPlan, NativeLoopPlaysAsTheDoublesOnRandomArguments) {
    std::mt19937_64 rng(20240601);
    int counted_runs = 0;
    std::uint64_t counted_spins = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const money base_unit = random_unit(rng);
        const double scale = std::pow(10.0, static_cast<double>(1 + rng() % 5));
        const money initial_balance = random_amount(rng, scale);
        const money goal = random_amount(rng, scale / 4);
        const money max_loss = random_amount(rng, scale);
        const auto amounts = interpreter_amounts(base_unit, initial_balance, goal, max_loss);
        const auto* doubles = amounts ? std::get_if<plan<double>>(&*amounts) : nullptr;
        if (doubles == nullptr) {
            continue;
        }
        const std::optional<plan<counted>> counts = in_cents(*doubles);
        if (!counts) {
            continue;
        }
        const draw_path& path =
            *offered_draw_paths()[static_cast<std::size_t>(trial) % offered_draw_paths().size()];
        SCOPED_TRACE(testing::Message() << "trial " << trial << " on " << path.name);
        const mt_state start = init_genrand(static_cast<std::uint32_t>(trial));
        mt_state reference_state = start;
        pocket_draws reference_draws(reference_state.words, reference_state.index, path);
        mt_state played_state = start;
        pocket_draws played_draws(played_state.words, played_state.index, path);
        run<double> reference(*doubles);
        run<counted> played(*counts);
        constexpr std::uint32_t spin_limit = 50000;
        std::uint32_t spins = 0;
        while (spins < spin_limit && reference.goes_on()) {
            const std::uint32_t budget = 1 + static_cast<std::uint32_t>(rng() % 300);
            // A streak of misses and its hit may run past the budget.
            const std::uint32_t made = play_native(played, played_draws, budget);
            ASSERT_EQ(play_native(reference, reference_draws, made), made);
            ASSERT_TRUE(made >= budget || !reference.goes_on());
            spins += made;
            const mt_state now = played_draws.state();
            ASSERT_EQ(now.words, reference_draws.state().words);
            ASSERT_EQ(now.index, reference_draws.state().index);
        }
        ASSERT_EQ(played.goes_on(), reference.goes_on());
        if (!reference.goes_on()) {
            ASSERT_EQ(played.end(), reference.end());
        }
        ++counted_runs;
        counted_spins += spins;
    }
    // Most arguments are in cents, and the runs are long enough to matter.
    EXPECT_GT(counted_runs, 4000);
    EXPECT_GT(counted_spins, 5'000'000u);
}

// An int plan in its units, against the ints' own run.
TEST(CountedPlan, UnitsPlayAsTheInts) {
    for (const auto& [unit, room] : {std::pair<std::int64_t, std::int64_t>{1, 1000},
                                     {5, 333},
                                     {-3, -100},
                                     {0, 10},
                                     {std::int64_t{1} << 36, 1}}) {
        SCOPED_TRACE(testing::Message() << "unit " << unit << ", room " << room);
        const auto amounts = interpreter_amounts(unit, room * (unit == 0 ? 1 : unit), room, room);
        const auto& ints = std::get<plan<std::int64_t>>(amounts.value());
        const plan<counted> counts = in_units(ints);
        run<std::int64_t> reference(ints);
        run<counted> played(counts);
        const std::vector<bool> hits = every_step();
        for (const bool hit : hits) {
            ASSERT_EQ(played.goes_on(), reference.goes_on());
            if (!reference.goes_on()) {
                break;
            }
            reference.stake();
            played.stake();
            reference.settle(hit);
            played.settle(hit);
        }
        EXPECT_EQ(played.end(), reference.end());
    }
}

// Runs played one after another in one loop, with budgets that stop them
// anywhere, against fresh runs played one spin at a time on their own draws:
// the same runs ended and won, and the same generator state, after every call.
TEST(CountedPlan, RunsInOneLoopPlayAsOneAfterAnother) {
    std::mt19937_64 rng(20241224);
    int batches = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const std::int64_t unit = 1 + static_cast<std::int64_t>(rng() % 5);
        const std::int64_t room = unit * (8 + static_cast<std::int64_t>(rng() % 400));
        const auto amounts = interpreter_amounts(unit, room, room / 10 + 1, room);
        const plan<counted> counts = in_units(std::get<plan<std::int64_t>>(amounts.value()));
        if (!stakes(counts.at[0], counts.start)) {
            continue;
        }
        const draw_path& path =
            *offered_draw_paths()[static_cast<std::size_t>(trial) % offered_draw_paths().size()];
        SCOPED_TRACE(testing::Message() << "trial " << trial << " on " << path.name);
        const mt_state start = init_genrand(static_cast<std::uint32_t>(trial));
        mt_state played_state = start;
        pocket_draws played_draws(played_state.words, played_state.index, path);
        mt_state reference_state = start;
        pocket_draws reference_draws(reference_state.words, reference_state.index, path);
        run_tally tally{1 + static_cast<std::uint32_t>(rng() % 40)};
        run_tally expected{tally.wanted};
        run<counted> played(counts);
        run<counted> reference(counts);
        while (tally.ended < tally.wanted) {
            const std::uint32_t budget = 1 + static_cast<std::uint32_t>(rng() % 200);
            const std::uint32_t made = played_draws.play_runs(played, budget, tally);
            bool ended_last = false;
            for (std::uint32_t spin = 0; spin < made; ++spin) {
                reference.stake();
                reference.settle(is_covered(reference_draws.next()));
                ended_last = !reference.goes_on();
                if (ended_last) {
                    expected.won += reference.end() == outcome::yes ? 1 : 0;
                    ++expected.ended;
                    reference = run<counted>(counts);
                }
            }
            ASSERT_EQ(tally.ended, expected.ended);
            ASSERT_EQ(tally.won, expected.won);
            // It stops short of its budget only when the runs wanted have ended.
            ASSERT_TRUE(made >= budget || tally.ended == tally.wanted);
            ASSERT_LE(tally.ended, tally.wanted);
            ASSERT_EQ(tally.fresh_run, ended_last && tally.ended < tally.wanted);
            ASSERT_EQ(played_draws.state().words, reference_draws.state().words);
            ASSERT_EQ(played_draws.state().index, reference_draws.state().index);
            ++batches;
        }
    }
    EXPECT_GT(batches, 1500);
}

}  // namespace
}  // namespace vantor::core
