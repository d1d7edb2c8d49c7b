// run_floor SPINS [REPEAT]: how long the run's own arithmetic takes over
// SPINS spins when the draws cost nothing: the balance and the step carried
// from spin to spin, as the native loop carries them, on hits made
// beforehand (8 of 37 pockets). A run that ends starts again. Each of REPEAT
// runs (7 by default) plays the same hits; prints the median seconds and a
// checksum of the balances, which keeps any spin from being left out.
#include <array>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <variant>
#include <vector>

#include "bench/floor_program.hpp"
#include "vantor/core/counted_plan.hpp"
#include "vantor/core/progression.hpp"

namespace {

using vantor::core::counted;
using vantor::core::counted_step;
using vantor::core::plan;

// A spin at a time on counts, with a hit read where a draw would be.
std::int64_t play(const plan<counted>& amounts, const std::vector<std::uint8_t>& hits) {
    const counted_step* at = amounts.at.data();
    std::array<std::array<std::int64_t, 2>, vantor::core::steps> change{};
    for (std::size_t step = 0; step < vantor::core::steps; ++step) {
        change[step] = {-at[step].stake, at[step].payout - at[step].stake};
    }
    std::int64_t balance = amounts.start;
    std::uint32_t step = 0;
    std::int64_t checksum = 0;
    for (const std::uint8_t hit : hits) {
        balance += change[step][hit];
        step = (step + 1) & (std::uint32_t{hit} - 1);
        if (step == vantor::core::steps) [[unlikely]] {
            step = 0;
        }
        if (!vantor::core::stakes(at[step], balance)) {
            checksum += balance;
            balance = amounts.start;
            step = 0;
        }
    }
    return checksum + balance;
}

}  // namespace

int main(int argc, char** argv) {
    const auto given = floor_program::parse(argc, argv);
    if (!given) {
        std::fprintf(stderr, "usage: run_floor SPINS [REPEAT]\n");
        return 2;
    }
    // Percentage(0.1, 100, 20, 100)'s run, in cents.
    const auto made =
        vantor::core::make_plan(0.1, std::int64_t{100}, std::int64_t{20}, std::int64_t{100});
    const plan<counted>& amounts = std::get<plan<counted>>(made.value());
    std::mt19937 wheel(20240601);
    std::uniform_int_distribution<int> pocket(0, 36);
    std::vector<std::uint8_t> hits(given->count);
    for (std::uint8_t& hit : hits) {
        hit = vantor::core::is_covered(pocket(wheel)) ? 1 : 0;
    }
    std::int64_t checksum = 0;
    const double median = floor_program::median_seconds(
        given->repeat, [&] { return play(amounts, hits); }, checksum);
    std::printf("spins=%" PRIu64 " repeat=%" PRIu64 " median_s=%.9f checksum=%" PRId64 "\n",
                given->count, given->repeat, median, checksum);
    return 0;
}
