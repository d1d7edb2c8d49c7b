// Spins of a simulated run drawn natively, many at a time.
#pragma once

#include "vantor/core/offline_run.hpp"
#include "vantor/core/pocket_draws.hpp"
#include "vantor/core/progression.hpp"

#include <cstdint>

namespace vantor::core {

// Plays `run` on `draws` until it ends or `budget` spins were made: while it
// goes_on(), stake(), draw, settle(hit). Returns the spins made.
template <class Run>
std::uint32_t play_native(Run& run, pocket_draws& draws, std::uint32_t budget) {
    std::uint32_t spins = 0;
    while (spins < budget && run.goes_on()) {
        run.stake();
        run.settle(is_covered(draws.next()));
        ++spins;
    }
    return spins;
}

// The same on whole counts, with the run's state in registers and no branch
// on the draws.
std::uint32_t play_native(run<counted>& run, pocket_draws& draws, std::uint32_t budget);

}  // namespace vantor::core
