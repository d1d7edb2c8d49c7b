#include "vantor/offline/wheel.hpp"

#include "common/py/sequence.hpp"

namespace vantor::offline {

wheel::wheel(py::handle module) : module_(module), finder_(module), covered_(py::new_list()) {
    for (int number : core::covered_numbers) {
        const py::object value = py::object::steal(PyLong_FromLong(number));
        py::append(covered_, value);
    }
}

void wheel::hand_back() {
    if (native_) {
        const core::mt_state state = native_->draws.state();
        const shared_generator generator = std::move(native_->generator);
        native_.reset();
        generator.write_state(state);
    }
}

void wheel::take_if_untouched() {
    if (std::optional<shared_generator> generator = finder_.untouched()) {
        const core::mt_state state = generator->read_state();
        native_.emplace(native_state{std::move(*generator), core::pocket_draws(state)});
    }
}

void wheel::checkpoint() {
    until_checkpoint_ = spins_between_checkpoints;
    hand_back();
    // A draw boundary, where a call of randint would let the interpreter in.
    if (!interpreter_break_) {
        interpreter_break_.emplace();
    }
    (*interpreter_break_)();
    take_if_untouched();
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
