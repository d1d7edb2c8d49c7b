#include "vantor/offline/wheel.hpp"

#include "common/py/sequence.hpp"
#include "vantor/offline/draw_self_check.hpp"

namespace vantor::offline {

wheel::wheel(py::handle module)
    : module_(module), finder_(module), covered_(py::new_list()), last_opening_(clock::now()) {
    for (int number : core::covered_numbers) {
        const py::object value = py::object::steal(PyLong_FromLong(number));
        py::append(covered_, value);
    }
}

void wheel::hand_back() {
    if (native_) {
        native_->generator.write_state(native_->draws.state());
        native_.reset();
    }
}

bool wheel::between_runs() {
    if (--until_clock_read_ == 0) {
        read_clock();
    }
    if (opening_due_) {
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
    while (tally.ended < tally.wanted) {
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
            tally.wanted = tally.ended + (tally.between_runs ? 0 : 1);
            if (tally.ended == tally.wanted) {
                return;
            }
        }
        until_clock_read_ -=
            core::play_native_runs(state, native_->draws, until_clock_read_, tally);
        if (until_clock_read_ == 0) {
            spins_counted();
        }
    }
}

void wheel::take_if_untouched() {
    std::optional<shared_generator> generator = finder_.untouched();
    if (!generator) {
        return;
    }
    std::optional<bool> trusted = native_draws_verdict();
    if (!trusted) {
        if (self_checked_) {
            return;
        }
        self_checked_ = true;
        // The check runs Python code, after which the way is looked at again.
        python_ran_ = true;
        if (!check_native_draws(*generator)) {
            return;
        }
        generator = finder_.untouched();
        trusted = generator.has_value();
    }
    if (*trusted) {
        const core::mt_state state = generator->read_state();
        native_.emplace(native_state{std::move(*generator), core::pocket_draws(state)});
    }
}

// The run in progress has used up its spins until the next clock read.
void wheel::spins_counted() {
    if (opening_due_) {
        open();
        return;
    }
    read_clock();
}

void wheel::read_clock() {
    until_clock_read_ = spins_between_clock_reads;
    if (clock::now() - last_opening_ >= opening_interval) {
        opening_due_ = true;
    }
}

// A draw boundary, where a call of randint would let the interpreter in.
void wheel::open() {
    leave();
    opening_due_ = false;
    if (!interpreter_break_) {
        interpreter_break_.emplace();
    }
    (*interpreter_break_)();
    last_opening_ = clock::now();
    until_clock_read_ = spins_between_clock_reads;
}

bool wheel::covers(PyObject* result) const {
    if (PyLong_CheckExact(result)) {
        // An int beyond the compact ones is none of the covered numbers.
        const auto* number = reinterpret_cast<PyLongObject*>(result);
        return PyUnstable_Long_IsCompact(number) &&
               core::is_covered(PyUnstable_Long_CompactValue(number));
    }
    return py::check(PySequence_Contains(covered_.get(), result)) == 1;
}

const spin_loop& wheel::loop() {
    if (!loop_) {
        loop_.emplace(module_);
    }
    return *loop_;
}

}  // namespace vantor::offline
