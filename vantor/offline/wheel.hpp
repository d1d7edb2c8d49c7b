// The simulated wheel: each spin stands for one random.randint(0, 36) of the
// `random` that the module's namespace holds at that moment.
//
// While that randint would only draw from the shared generator, the wheel
// draws natively from a copy of the generator's state, and puts the state
// back before any Python code can see it. Every millisecond or so of spins
// it stops at a checkpoint, where a call of randint would let the interpreter
// in: the state goes back, pending signal handlers run, a thread waiting for
// the interpreter lock gets it, and the native draws go on only if they are
// still allowed. Otherwise each spin is a call of randint, made by a loop of Python
// code, where the interpreter does all of that itself.
#pragma once

#include "common/py/closing.hpp"
#include "common/py/interpreter_break.hpp"
#include "vantor/core/mersenne_twister.hpp"
#include "vantor/core/native_spins.hpp"
#include "vantor/core/progression.hpp"
#include "vantor/offline/shared_generator.hpp"
#include "vantor/offline/spin_loop.hpp"

#include <cstdint>
#include <optional>

namespace vantor::offline {

class wheel {
public:
    explicit wheel(py::handle module);

    // Plays `run` (core::run or generic_run) to its end: while it goes_on(),
    // stake(), spin, settle(hit). Native draws only for a run whose own
    // arithmetic runs no Python code.
    template <class Run>
    void play(Run& run, bool native_allowed) {
        while (run.goes_on()) {
            if (!native_allowed || !draws_natively()) {
                run.stake();
                spin_through_randint(run);
                return;
            }
            until_checkpoint_ -= core::play_native(run, native_->draws, until_checkpoint_);
            if (until_checkpoint_ == 0) {
                checkpoint();
            }
        }
    }

    // At the start of each run: whether to draw natively is decided again at
    // its first spin, unless the wheel still draws natively (then no Python
    // code has run since).
    void prepare() { choose_ = !native_; }

    // Puts the generator's state back where Python code sees it: before
    // Python code runs, and before the entry point returns.
    void hand_back();

private:
    // About a millisecond of native spins.
    static constexpr std::uint32_t spins_between_checkpoints = 1 << 16;

    struct native_state {
        shared_generator generator;
        core::pocket_draws draws;
    };

    bool draws_natively() {
        if (choose_) {
            choose_ = false;
            take_if_untouched();
        }
        return native_.has_value();
    }
    void checkpoint();
    void take_if_untouched();

    // The rest of the run, staked for its next spin, through randint.
    template <class Run>
    void spin_through_randint(Run& run) {
        hand_back();
        auto after_draw = [&](PyObject* result) {
            run.settle(covers(result));
            if (!run.goes_on()) {
                return false;
            }
            run.stake();
            return true;
        };
        loop().run(after_draw);
    }
    // `result in winning_numbers`.
    bool covers(PyObject* result) const;
    const spin_loop& loop();

    py::handle module_;
    generator_finder finder_;
    py::object covered_;
    std::optional<spin_loop> loop_;                           // made at the first run that needs it
    std::optional<py::interpreter_break> interpreter_break_;  // made at the first checkpoint
    std::optional<native_state> native_;
    bool choose_ = true;
    std::uint32_t until_checkpoint_ = spins_between_checkpoints;
};

// Runs `body` on the wheel, then hands the generator's state back on every
// path.
template <class Body>
py::object handing_back(wheel& spins, Body&& body) {
    return py::with_cleanup(body, [&] { spins.hand_back(); });
}

}  // namespace vantor::offline
