#include "vantor/core/counted_plan.hpp"
#include "vantor/core/offline_amounts.hpp"
#include "vantor/core/offline_run.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <variant>

#include <gtest/gtest.h>

namespace vantor::core {
namespace {

constexpr std::int64_t two_to(int power) { return std::int64_t{1} << power; }

enum class kind { ints, doubles, interpreter };

kind kind_of(const std::optional<interpreter_plan>& made) {
    if (!made) {
        return kind::interpreter;
    }
    return std::holds_alternative<plan<std::int64_t>>(*made) ? kind::ints : kind::doubles;
}

// Native arithmetic only where it is the interpreter's, exactly.
TEST(OfflinePlan, NativeOnlyWhereExact) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        money base_unit, initial_balance, goal, max_loss;
        kind expected;
    } cases[] = {
        {std::int64_t{1}, std::int64_t{1000}, std::int64_t{100}, std::int64_t{1000}, kind::ints},
        {0.1, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, kind::doubles},
        {std::int64_t{1}, 100.5, std::int64_t{20}, std::int64_t{100}, kind::doubles},
        {std::int64_t{1}, std::int64_t{100}, 20.0, std::int64_t{100}, kind::doubles},
        {two_to(36), two_to(52), two_to(52), two_to(52), kind::ints},
        {two_to(36) + 1, std::int64_t{100}, std::int64_t{20}, std::int64_t{100}, kind::interpreter},
        {std::int64_t{1}, two_to(52) + 1, std::int64_t{20}, std::int64_t{100}, kind::interpreter},
        {0.5, std::int64_t{1}, -two_to(52) - 1, std::int64_t{100}, kind::interpreter},
        // An int balance against a float limit: only while both limits stay within 2^52.
        {std::int64_t{1}, two_to(52), 1.0, std::int64_t{0}, kind::interpreter},
        {std::int64_t{1}, std::int64_t{100}, nan, std::int64_t{100}, kind::interpreter},
        {std::int64_t{1}, std::int64_t{100}, std::int64_t{20}, 1e300, kind::interpreter},
        // Once the base unit is a float, the balance is one after the first stake.
        {0.1, std::int64_t{100}, nan, 1e300, kind::doubles},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kind_of(interpreter_amounts(c.base_unit, c.initial_balance, c.goal, c.max_loss)),
                  c.expected);
    }
}

TEST(OfflinePlan, AmountsAreTheInterpreters) {
    const auto made = interpreter_amounts(0.1, 100.456, std::int64_t{20}, 50.004);
    ASSERT_TRUE(made);
    const auto& amounts = std::get<plan<double>>(*made);
    EXPECT_EQ(amounts.start, 100.46);
    EXPECT_EQ(amounts.floor, 100.46 - 50.0);
    EXPECT_EQ(amounts.target, 100.46 + 20.0);
    EXPECT_EQ(amounts.bet[0], 0.8);     // round(8 * 0.1 * 1, 2)
    EXPECT_EQ(amounts.bet[26], 388.0);  // round(8 * 0.1 * 485, 2)
    EXPECT_EQ(amounts.payout[0], 36 * 0.1 * 1);
    EXPECT_EQ(amounts.payout[26], 36 * 0.1 * 485);
}

// Units below a cent play on counts of cents; a hit at a step whose payout is
// at or near an odd half cent is settled on doubles.
TEST(OfflinePlan, SubCentUnitsPlayOnCounts) {
    const struct {
        double base_unit;
        std::uint32_t half_cent_steps;  // a bit a step
    } cases[] = {
        {0.1, 0},
        {0.01, 0},
        {0.001, 0},
        {0.0001, 0},
        {1e-5, 1u << 25},  // 13.5 cents and 9e-16 at step 25
        // 12.5 cents at step 6, 1562.5 at step 25.
        {0.0011574074074074076, (1u << 6) | (1u << 25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base unit " << c.base_unit);
        const auto made =
            make_plan(c.base_unit, std::int64_t{100}, std::int64_t{20}, std::int64_t{100});
        ASSERT_TRUE(made);
        const auto& counts = std::get<plan<counted>>(*made);
        for (std::size_t step = 0; step < steps; ++step) {
            EXPECT_EQ(counts.at[step].settled_on_doubles, ((c.half_cent_steps >> step) & 1u) != 0)
                << "step " << step;
        }
    }
}

// A run played to its end on draws that `draw` makes.
template <class Number, class Draw>
outcome play(const plan<Number>& amounts, Draw&& draw) {
    run state(amounts);
    while (state.goes_on()) {
        state.stake();
        state.settle(draw());
    }
    return state.end();
}

// After 27 misses in a row the progression starts again at its first step.
TEST(OfflinePlay, ProgressionStartsAgainAfterItsLastStep) {
    const std::int64_t whole =
        8 * std::accumulate(progression.begin(), progression.end(), std::int64_t{0});
    for (std::int64_t room : {whole + 8, whole + 7}) {
        const auto made = make_plan(std::int64_t{1}, room, std::int64_t{1000}, room);
        ASSERT_TRUE(made);
        int draws = 0;
        const outcome result = play(std::get<plan<counted>>(*made), [&] {
            ++draws;
            return false;
        });
        EXPECT_EQ(result, outcome::no);
        // Room for the whole progression and one more first stake, or not.
        EXPECT_EQ(draws, room == whole + 8 ? 28 : 27);
    }
}

}  // namespace
}  // namespace vantor::core
