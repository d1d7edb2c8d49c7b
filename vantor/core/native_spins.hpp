// Spins of a simulated run drawn natively, many at a time.
#pragma once

#include "vantor/core/offline_run.hpp"
#include "vantor/core/pocket_draws.hpp"
#include "vantor/core/progression.hpp"

#include <cstdint>

namespace vantor::core {

// Runs wanted one after another, those ended so far and those of them that
// reached the goal.
struct run_tally {
    std::uint32_t wanted;
    std::uint32_t ended = 0;
    std::uint32_t won = 0;
    // The last spin made ended a run, and the fresh one has made none yet.
    bool fresh_run = false;
};

// Plays `run` on `draws` until it ends or `budget` spins were made. Returns
// the spins made.
template <class Run>
std::uint32_t play_native(Run& run, pocket_draws& draws, std::uint32_t budget) {
    std::uint32_t spins = 0;
    while (spins < budget && stake_next(run)) {
        run.settle(is_covered(draws.next()));
        ++spins;
    }
    return spins;
}

// The same on whole counts, a streak of misses and its hit at a time: until
// the run ends or at least `budget` spins were made.
inline std::uint32_t play_native(run<counted>& run, pocket_draws& draws, std::uint32_t budget) {
    run_tally tally{1};
    return draws.play_runs(run, budget, tally);
}

}  // namespace vantor::core
