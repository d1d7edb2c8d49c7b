// What the offline evaluation keeps for the life of the module's interpreter:
// the record of `random`, the draw self-check's verdict, the plan of the last
// amounts, and the Python loop that spins through randint, made once when the
// module is executed.
#pragma once

#include "vantor/core/plan_cache.hpp"
#include "vantor/offline/draw_self_check.hpp"
#include "vantor/offline/shared_generator.hpp"
#include "vantor/offline/spin_loop.hpp"

namespace vantor::offline {

struct evaluation_state {
    explicit evaluation_state(py::handle module) : loop(module) {}

    random_record random;
    draw_verdict verdict = draw_verdict::unknown;
    core::plan_cache plans;
    spin_loop loop;
};

}  // namespace vantor::offline
