#include "vantor/offline/percentage.hpp"

#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "common/py/number.hpp"
#include "vantor/namespace.hpp"
#include "vantor/offline/announce.hpp"
#include "vantor/offline/simulation.hpp"
#include "vantor/operations.hpp"
#include "vantor/own_operations.hpp"

namespace vantor {
namespace offline {
namespace {

constexpr long long repetitions = 10000;

}  // namespace

py::object success_percentage(py::handle module, const run_arguments& given) {
    const simulation run(given);
    const wheel wheel(module);
    const global_name simulator_name(module, "Vantor_Simulator");
    const py::object yes = py::str_from("yes");
    long long successes = 0;
    for (long long repetition = 0; repetition < repetitions; ++repetition) {
        const py::object simulator = simulator_name.get();
        if (is_own(operation::simulator, simulator)) {
            if (run.play(wheel) == outcome::yes) {
                ++successes;
            }
            continue;
        }
        wheel.recheck();
        const py::object answer =
            py::call(simulator, given.base_unit, given.initial_balance, given.goal, given.max_loss);
        if (py::equal(answer, yes)) {
            ++successes;
        }
    }
    // successes * 100 / repetitions with true division: both are exact doubles.
    return py::from_double(static_cast<double>(successes * 100) / static_cast<double>(repetitions));
}

}  // namespace offline

namespace {

constexpr py::signature<6> parameters{
    "Vantor_Percentage",
    {"base_unit", "initial_balance", "goal", "max_loss", "username", "already_checked"},
    5};

}  // namespace

PyObject* vantor_percentage(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        const py::object& already_checked = values[5];
        if (!already_checked || !py::truth(already_checked)) {
            offline::announce("Please wait while calculating the probability ...");
        }
        return offline::success_percentage(module, {values[0], values[1], values[2], values[3]});
    });
}

}  // namespace vantor
