// One simulated run on given arguments, prepared once so that a percentage
// can repeat it cheaply: on native numbers when the arguments are ints and
// floats that native arithmetic follows exactly, through the interpreter's
// number protocol otherwise.
#pragma once

#include "common/py/object.hpp"
#include "vantor/core/counted_plan.hpp"
#include "vantor/core/native_spins.hpp"
#include "vantor/core/offline_run.hpp"
#include "vantor/core/plan_cache.hpp"
#include "vantor/offline/generic_run.hpp"
#include "vantor/offline/wheel.hpp"

#include <memory>
#include <optional>

namespace vantor::offline {

class simulation {
public:
    // The arguments are borrowed: the caller keeps them alive.
    simulation(const run_arguments& given, core::plan_cache& plans);

    core::outcome play(wheel& wheel) const;

    // Up to `wanted` runs, at least one: many in one native loop where the
    // plan is on counts and its runs stake, else one.
    core::run_tally play_runs(wheel& wheel, std::uint32_t wanted) const;

private:
    run_arguments given_;
    // Shared with the cache: a run may call Python code that calls us again.
    std::shared_ptr<const core::native_plan> plan_;
};

// One simulated run, as Vantor_Simulator plays it: "yes", "no" or None.
py::object simulate(py::handle module, evaluation_state& state, const run_arguments& given);

}  // namespace vantor::offline
