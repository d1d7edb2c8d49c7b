// The simulated wheel of one entry point's call: each spin stands for one
// random.randint(0, 36) of the `random` that the module's namespace holds at
// that moment.
//
// While that randint would only draw from the shared generator, the wheel
// draws natively from the generator's state, which it alone holds (a
// taken_state) and puts back before any Python code can see it (leave()).
// About every millisecond of the call, counted over all its runs by its
// opening_clock, it stops at an opening, where a call of randint would let
// the interpreter in: the state goes back, pending signal handlers run, a
// thread waiting for the interpreter lock gets it, and the native draws go
// on only if they are still allowed. Otherwise each spin is a call of randint, made by the
// spin_loop's Python code, where the interpreter does all of that itself.
#pragma once

#include "common/py/closing.hpp"
#include "vantor/core/native_spins.hpp"
#include "vantor/core/progression.hpp"
#include "vantor/offline/evaluation_state.hpp"
#include "vantor/offline/opening_clock.hpp"

#include <cstdint>
#include <optional>

namespace vantor::offline {

class wheel {
public:
    wheel(py::handle module, evaluation_state& state);

    // Plays `run` (core::run or generic_run) to its end. Native draws only
    // for a run whose own arithmetic runs no Python code, and which may
    // therefore be asked whether it goes on as often as need be.
    template <class Run>
    void play(Run& run, bool native_allowed) {
        if (!native_allowed) {
            spin_through_randint(run);
            return;
        }
        while (run.goes_on()) {
            if (!draws_natively()) {
                spin_through_randint(run);
                return;
            }
            spins_made(core::play_native(run, native_->draws(), clock_.spins_left()));
        }
    }

    // Plays up to `tally.wanted` runs of a counted plan, whose fresh runs
    // stake, one after another in one native loop while no Python code has
    // run: at least one run, and none after the one in progress once Python
    // code has run (an opening).
    void play_runs(const core::plan<core::counted>& amounts, core::run_tally& tally);

    // At the start of each run of a repetition, before the caller reads the
    // namespace for it: makes the opening that came due during the last run,
    // if any. Returns whether Python code may have run since the last call
    // (always at the first); the state is then back with the interpreter, and
    // the caller reads again what it read from the namespace, which may run
    // Python code. Otherwise nothing can have changed it.
    bool between_runs();

    // The one way out to Python code: the state goes back first. A failed
    // write-back raises, and the wheel keeps the state for a later one.
    void leave() {
        hand_back();
        python_ran_ = true;
    }

    // Puts the generator's state back where Python code sees it, if the wheel
    // holds it. Raises on failure, the state still held.
    void hand_back();

private:
    bool draws_natively() {
        if (!native_) {
            take_if_untouched();
        }
        return native_.has_value();
    }
    void take_if_untouched();
    void spins_made(std::uint32_t made) {
        if (clock_.count_spins(made)) {
            open();
        }
    }
    void open();

    // The rest of the run through randint.
    template <class Run>
    void spin_through_randint(Run& run) {
        leave();
        state_.loop.play(run);
    }

    evaluation_state& state_;
    generator_finder finder_;
    // The state, while the wheel holds it.
    std::optional<taken_state> native_;
    bool python_ran_ = true;
    opening_clock clock_;
    // The draw self-check ran in this call: one that failed waits for the next.
    bool self_checked_ = false;
};

// Runs `body(wheel)` as an entry point's native section: the wheel of the
// whole call, and its state handed back on every way out. A write-back that
// fails is tried once more on the way out, with its error still raised, so
// that the generator is never left behind the draws made.
template <class Body>
py::object native_section(py::handle module, evaluation_state& state, Body&& body) {
    wheel roulette(module, state);
    return py::on_failure(
        [&] {
            py::object result = body(roulette);
            roulette.hand_back();
            return result;
        },
        [&] { roulette.hand_back(); });
}

}  // namespace vantor::offline
