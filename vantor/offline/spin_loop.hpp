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

namespace vantor::offline {

class spin_loop {
public:
    explicit spin_loop(py::handle module);

    // Calls after_draw(result) after each draw until it returns false.
    template <class AfterDraw>
    void run(AfterDraw& after_draw) const {
        run_erased({&after_draw, [](void* target, PyObject* result) {
                        return (*static_cast<AfterDraw*>(target))(result);
                    }});
    }

    struct callback {
        void* target;
        bool (*call)(void* target, PyObject* result);
    };

private:
    void run_erased(const callback& after_draw) const;

    py::object loop_;        // the Python function
    py::object current_;     // capsule of the callback of the run in progress
    py::object after_draw_;  // the callable the loop is given
};

}  // namespace vantor::offline
