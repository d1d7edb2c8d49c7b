// What the offline evaluation keeps for the life of the module's interpreter:
// the record of `random`, the draw self-check's verdict, the plan of the last
// amounts, the covered numbers as ints, and the Python loop that spins through
// randint, made once when the module is executed.
#pragma once

#include "common/py/sequence.hpp"
#include "vantor/core/plan_cache.hpp"
#include "vantor/core/progression.hpp"
#include "vantor/offline/draw_self_check.hpp"
#include "vantor/offline/shared_generator.hpp"
#include "vantor/offline/spin_loop.hpp"

namespace vantor::offline {

// The wheel's covered numbers, for `result in winning_numbers` on a result
// that is no int.
inline py::object covered_list() {
    py::object covered = py::new_list();
    for (int number : core::covered_numbers) {
        py::append(covered, py::object::steal(PyLong_FromLong(number)));
    }
    return covered;
}

struct evaluation_state {
    explicit evaluation_state(py::handle module) : covered(covered_list()), loop(module) {}

    random_record random;
    draw_verdict verdict = draw_verdict::unknown;
    core::plan_cache plans;
    py::object covered;
    spin_loop loop;
};

}  // namespace vantor::offline
