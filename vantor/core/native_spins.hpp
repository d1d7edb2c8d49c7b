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

// Runs wanted one after another, those ended so far and those of them that
// reached the goal.
struct run_tally {
    std::uint32_t wanted;
    std::uint32_t ended = 0;
    std::uint32_t won = 0;
    // The last spin made ended a run, and the fresh one has made none yet.
    bool between_runs = false;
};

// Whole runs on `draws`, one after another in one loop: the run in `state`
// goes on, and each that ends is counted in `tally` and followed by a fresh
// one, until `tally.wanted` have ended or `budget` spins were made. A fresh
// run of the plan must stake at least once. Returns the spins made; `state`
// holds the run in progress, if any.
std::uint32_t play_native_runs(run<counted>& state, pocket_draws& draws, std::uint32_t budget,
                               run_tally& tally);

}  // namespace vantor::core
