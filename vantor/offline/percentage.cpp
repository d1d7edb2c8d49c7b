/*
 * Plays 10000 runs and turns the number won into a percentage. One function opens a native section
 * of its own and may print first; the other plays on a wheel handed in, which lets a search rate
 * many base units within a single section. Runs are played in native batches while the namespace
 * holds the module's own simulator, and one Python call at a time otherwise, both adding to the
 * same counts.
 */
#include "vantor/offline/percentage.hpp"

#include "common/py/module_globals.hpp"
#include "common/py/module_state.hpp"
#include "common/py/number.hpp"
#include "vantor/offline/simulation.hpp"

namespace vantor::offline {
namespace {

constexpr std::uint32_t repetitions = 10000;

}  // namespace

py::object percentage(py::handle module, evaluation_state& state, const run_arguments& given,
                      py::handle already_checked, const own_functions& own) {
    // A null handle is tested first and announces just as a false value does.
    if (!already_checked || !py::truth(already_checked)) {
        py::print(py::str_from("Please wait while calculating the probability ..."));
    }
    return native_section(module, state, [&](wheel& roulette) {
        return success_percentage(module, given, own, state.plans, roulette);
    });
}

py::object success_percentage(py::handle module, const run_arguments& given,
                              const own_functions& own, core::plan_cache& plans, wheel& roulette) {
    const simulation run(given, plans);
    const py::global_name simulator_name(module, "Vantor_Simulator");
    const py::object yes = py::str_from("yes");
    // Empty until the first lookup, which forces that lookup whatever between_runs() answers.
    py::object simulator;
    bool ours = false;
    long long successes = 0;
    for (std::uint32_t repetition = 0; repetition < repetitions;) {
        // Looked up for each run, as the plain loop does, whenever Python code
        // could have replaced it since: runs played together ran none.
        if (roulette.between_runs() || !simulator) {
            simulator = simulator_name.get();
            ours = own.simulator.is(simulator);
        }
        if (ours) {
            // Asks only for the runs still due, 10 after 9990, and advances by those that ended.
            const core::run_tally played = run.play_runs(roulette, repetitions - repetition);
            repetition += played.ended;
            successes += played.won;
            continue;
        }
        roulette.leave();
        const py::object answer =
            py::call(simulator, given.base_unit, given.initial_balance, given.goal, given.max_loss);
        successes += py::equal(answer, yes) ? 1 : 0;
        ++repetition;
    }
    // successes * 100 / repetitions with true division: both are exact doubles.
    return py::from_double(static_cast<double>(successes * 100) / static_cast<double>(repetitions));
}

}  // namespace vantor::offline
