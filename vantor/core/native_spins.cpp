#include "vantor/core/native_spins.hpp"

namespace vantor::core {

// Plays spins of `state`; after_run(won) tells of each run that ends and
// says whether a fresh one follows it. `fresh` tells at the end whether the
// last spin ended a run, the fresh one having made none yet. Indexes and
// masks rather than branches, since a hit comes at random: hits - 1 keeps
// the next step after a miss and clears it after a hit.
template <class AfterRun>
std::uint32_t play_counted(run<counted>& state, pocket_draws& draws, std::uint32_t budget,
                           AfterRun&& after_run, bool& fresh) {
    if (budget == 0 || !state.goes_on()) {
        return 0;
    }
    const counted_step* at = state.at_;
    std::int64_t balance = state.balance_;
    std::uint32_t step = state.step_;
    bool restarted = false;
    const std::uint32_t made = draws.draw_while(budget, [&](bool hit) {
        restarted = false;
        const auto hits = static_cast<std::uint32_t>(hit);
        balance += at[step].change[hits];
        step = (step + 1) & (hits - 1);
        if (step == steps) [[unlikely]] {
            step = 0;
        }
        if (stakes(at[step], balance)) {
            return true;
        }
        // A run that stops staking won at or above its target.
        if (!after_run(balance >= state.target_)) {
            return false;
        }
        balance = state.start_;
        step = 0;
        restarted = true;
        return true;
    });
    state.balance_ = balance;
    state.step_ = step;
    fresh = restarted;
    return made;
}

std::uint32_t play_native(run<counted>& state, pocket_draws& draws, std::uint32_t budget) {
    bool fresh = false;
    return play_counted(
        state, draws, budget, [](bool) { return false; }, fresh);
}

std::uint32_t play_native_runs(run<counted>& state, pocket_draws& draws, std::uint32_t budget,
                               run_tally& tally) {
    return play_counted(
        state, draws, budget,
        [&](bool won) {
            tally.won += won ? 1 : 0;
            return ++tally.ended < tally.wanted;
        },
        tally.between_runs);
}

}  // namespace vantor::core
