// Spins drawn by a loop of Python code: it calls random.randint(0, 36),
// looked up in the module's namespace as the module's own code would, and
// hands each result to native code that says whether to spin again.
//
// A call from C into a Python function pays a frame set-up that a call
// between two Python frames does not, and randint itself does little more
// than that; so when each spin must call randint, a Python loop makes the
// call and the native run is its callback.
#pragma once

#include "common/py/object.hpp"
#include "vantor/core/offline_run.hpp"

namespace vantor::offline {

class spin_loop {
public:
    explicit spin_loop(py::handle module);

    // Plays the rest of `run` (core::run or generic_run), a randint a spin.
    // Python code sees the generator: its state is not held natively.
    template <class Run>
    void play(Run& run) const {
        if (!core::stake_next(run)) {
            return;
        }
        auto after_draw = [&](PyObject* result) {
            run.settle(covers(result));
            return core::stake_next(run);
        };
        loop_until(after_draw);
    }

    struct callback {
        void* target;
        bool (*call)(void* target, PyObject* result);
    };

private:
    // Calls after_draw(result) after each draw until it returns false.
    template <class AfterDraw>
    void loop_until(AfterDraw& after_draw) const {
        run_erased({&after_draw, [](void* target, PyObject* result) {
                        return (*static_cast<AfterDraw*>(target))(result);
                    }});
    }
    void run_erased(const callback& after_draw) const;
    // `result in winning_numbers`.
    bool covers(PyObject* result) const;

    py::object covered_;     // the covered numbers as ints, for a result of another type
    py::object loop_;        // the Python function
    py::object current_;     // capsule of the callback of the run in progress
    py::object after_draw_;  // the callable the loop is given
};

}  // namespace vantor::offline
