#include "vantor/core/native_spins.hpp"

namespace vantor::core {

std::uint32_t play_native(run<counted>& state, pocket_draws& draws, std::uint32_t budget) {
    if (budget == 0 || !state.goes_on()) {
        return 0;
    }
    const counted_step* at = state.at_;
    std::int64_t balance = state.balance_;
    std::uint32_t step = state.step_;
    const std::uint32_t made = draws.draw_while(budget, [&](bool hit) {
        // Indexes and masks rather than branches, since a hit comes at
        // random: hits - 1 keeps the next step after a miss and clears it
        // after a hit.
        const auto hits = static_cast<std::uint32_t>(hit);
        balance += at[step].change[hits];
        step = (step + 1) & (hits - 1);
        if (step == steps) [[unlikely]] {
            step = 0;
        }
        return stakes(at[step], balance);
    });
    state.balance_ = balance;
    state.step_ = step;
    return made;
}

}  // namespace vantor::core
