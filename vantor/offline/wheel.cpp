#include "vantor/offline/wheel.hpp"

#include "common/py/module_state.hpp"
#include "vantor/offline/draw_self_check.hpp"

namespace vantor::offline {

wheel::wheel(py::handle module, evaluation_state& state)
    : state_(state), finder_(module, state.random) {}

void wheel::hand_back() {
    if (native_) {
        native_->put_back();
        native_.reset();
    }
}

bool wheel::between_runs() {
    if (clock_.count_run()) {
        open();
    }
    if (!python_ran_) {
        return false;
    }
    hand_back();
    python_ran_ = false;
    return true;
}

void wheel::play_runs(const core::plan<core::counted>& amounts, core::run_tally& tally) {
    core::run<core::counted> state(amounts);
    std::uint32_t wanted = tally.wanted;
    while (tally.ended < wanted) {
        if (!draws_natively()) {
            play(state, true);
            tally.won += state.end() == core::outcome::yes ? 1 : 0;
            ++tally.ended;
            return;
        }
        if (python_ran_) {
            // An opening or the self-check: the caller reads the namespace
            // again before the next run, and before a fresh one that has not
            // drawn yet.
            wanted = tally.ended + (tally.fresh_run ? 0 : 1);
            if (tally.ended == wanted) {
                return;
            }
        }
        core::run_tally batch{wanted - tally.ended, 0, 0, tally.fresh_run};
        spins_made(native_->draws().play_runs(state, clock_.spins_left(), batch));
        tally.ended += batch.ended;
        tally.won += batch.won;
        tally.fresh_run = batch.fresh_run;
    }
}

void wheel::take_if_untouched() {
    std::optional<shared_generator> generator = finder_.untouched();
    if (!generator) {
        return;
    }
    std::optional<bool> trusted = native_draws_verdict(state_.verdict);
    if (!trusted) {
        if (self_checked_) {
            return;
        }
        self_checked_ = true;
        // The check runs Python code, after which the way is looked at again.
        python_ran_ = true;
        if (!check_native_draws(*generator, state_.verdict, state_.random.state_in_memory)) {
            return;
        }
        generator = finder_.untouched();
        trusted = generator.has_value();
    }
    if (*trusted) {
        native_.emplace(std::move(*generator));
    }
}

// A draw boundary, where a call of randint would let the interpreter in.
void wheel::open() {
    leave();
    py::state().opening();
    clock_.opened();
}

}  // namespace vantor::offline
