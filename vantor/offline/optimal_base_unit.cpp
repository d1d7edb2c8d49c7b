/*
 * Rates a table's base units one after another and returns the best together with its percentage.
 * The list of percentages gets one entry per candidate in the order of the base units, so the
 * position of the highest entry also picks the unit. A candidate above a limit is entered as 0.0
 * without being simulated. All candidates share one native section, whose wheel is left before the
 * next one is fetched.
 */
#include "vantor/offline/optimal_base_unit.hpp"

#include "common/py/module_globals.hpp"
#include "common/py/module_state.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/host/rovanti.hpp"

namespace vantor::offline {
namespace {

// No larger than the goal, the balance or the loss limit, tested in that order.
bool is_eligible(const search_arguments& given, py::handle base_unit) {
    return py::less_equal(base_unit, given.goal) &&
           py::less_equal(base_unit, given.initial_balance) &&
           py::less_equal(base_unit, given.max_loss);
}

py::object percentage_of(py::handle module, const search_arguments& given, py::handle base_unit,
                         const own_functions& own, core::plan_cache& plans, wheel& roulette) {
    const py::object percentage = py::global(module, "Vantor_Percentage");
    if (own.percentage.is(percentage)) {
        return success_percentage(module,
                                  {base_unit, given.initial_balance, given.goal, given.max_loss},
                                  own, plans, roulette);
    }
    // The search loop left the wheel before fetching this candidate and nothing has spun since, so
    // a replaced function can be called as ordinary Python.
    return py::call(percentage, base_unit, given.initial_balance, given.goal, given.max_loss,
                    given.username, py::boolean(true));
}

}  // namespace

py::object optimal_base_unit(py::handle module, evaluation_state& state,
                             const search_arguments& given, const own_functions& own) {
    py::print(py::str_from("Please wait while calculating the optimal base unit ..."));
    const py::object percentages = py::new_list();
    const py::object base_units =
        host::rovanti(module).get_base_units(given.casino, given.table, given.currency);
    const py::object not_eligible = py::from_double(0.0);
    const py::object candidates = py::iterate(base_units);
    // One wheel for all candidates, so that its openings come as often over
    // many short percentages as over one long one.
    native_section(module, state, [&](wheel& roulette) {
        for (;;) {
            // The host's candidates and their comparisons may run Python code.
            roulette.leave();
            const py::object base_unit = py::next(candidates);
            if (!base_unit) {
                return py::none();
            }
            py::append(percentages,
                       is_eligible(given, base_unit)
                           ? percentage_of(module, given, base_unit, own, state.plans, roulette)
                           : not_eligible);
        }
    });
    // With no base units the list is empty, and the builtin max raises ValueError.
    const py::object best = py::call(py::builtin("max"), percentages);
    // The first equal entry wins a tie: percentages of 0.0, 41.5 and 41.5 give index 1, the
    // earlier of the two equal units.
    const py::object index = py::call_method(percentages, "index", best);
    const py::object chosen = py::getitem(base_units, index);
    return py::object::steal(PyTuple_Pack(2, chosen.get(), best.get()));
}

}  // namespace vantor::offline
