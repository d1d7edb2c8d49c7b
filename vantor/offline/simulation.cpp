/*
 * Prepares the money arguments once and plays runs on them against a wheel. The constructor turns
 * all four into a shared native plan or leaves it null, which decides the path: a null plan plays
 * a generic_run spun through randint, any other a core::run on the plan's amounts. play_runs()
 * hands a counted plan that stakes to the wheel's own loop and otherwise tallies a single play().
 */
#include "vantor/offline/simulation.hpp"

#include "common/py/call.hpp"

#include <variant>

namespace vantor::offline {
namespace {

// An exact int (or bool, which computes as one) within long long, or an
// exact float.
std::optional<core::money> native_money(py::handle value) {
    PyObject* object = value.ptr();
    if (PyFloat_CheckExact(object)) {
        return PyFloat_AS_DOUBLE(object);
    }
    // Other subclasses of int are refused, as they may override arithmetic; bool cannot be
    // subclassed, so its check is exact too.
    if (!PyLong_CheckExact(object) && !PyBool_Check(object)) {
        return std::nullopt;
    }
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(object, &overflow);
    // 2**63 sets overflow without raising, so the value goes to Python arithmetic instead of being
    // cut short.
    if (overflow != 0) {
        return std::nullopt;
    }
    return core::money{static_cast<std::int64_t>(whole)};
}

std::shared_ptr<const core::native_plan> native_plan_of(const run_arguments& given,
                                                        core::plan_cache& plans) {
    const auto base_unit = native_money(given.base_unit);
    const auto initial_balance = native_money(given.initial_balance);
    const auto goal = native_money(given.goal);
    const auto max_loss = native_money(given.max_loss);
    // One argument without a native form, such as a Decimal goal, sends the whole run to the
    // generic path.
    if (!base_unit || !initial_balance || !goal || !max_loss) {
        return nullptr;
    }
    return plans.plan_for({*base_unit, *initial_balance, *goal, *max_loss});
}

}  // namespace

simulation::simulation(const run_arguments& given, core::plan_cache& plans)
    : given_(given), plan_(native_plan_of(given, plans)) {}

core::outcome simulation::play(wheel& wheel) const {
    if (!plan_) {
        // Its arithmetic may run Python code, which must see the generator.
        wheel.leave();
        generic_run run(given_);
        wheel.play(run, false);
        return run.end();
    }
    return std::visit(
        [&](const auto& amounts) {
            core::run state(amounts);
            wheel.play(state, true);
            return state.end();
        },
        *plan_);
}

core::run_tally simulation::play_runs(wheel& wheel, std::uint32_t wanted) const {
    core::run_tally tally{wanted};
    const auto* counts = plan_ ? std::get_if<core::plan<core::counted>>(&*plan_) : nullptr;
    if (counts != nullptr && core::stakes(counts->at[0], counts->start)) {
        wheel.play_runs(*counts, tally);
        return tally;
    }
    tally.won = play(wheel) == core::outcome::yes ? 1 : 0;
    // With 1000 wanted this still reports one run, and an outcome of no or neither leaves won at
    // 0.
    tally.ended = 1;
    return tally;
}

namespace {

py::object outcome_object(core::outcome result) {
    switch (result) {
    case core::outcome::yes:
        return py::str_from("yes");
    case core::outcome::no:
        return py::str_from("no");
    case core::outcome::neither:
        break;
    }
    return py::none();
}

}  // namespace

py::object simulate(py::handle module, evaluation_state& state, const run_arguments& given) {
    const simulation run(given, state.plans);
    return native_section(module, state,
                          [&](wheel& roulette) { return outcome_object(run.play(roulette)); });
}

}  // namespace vantor::offline
