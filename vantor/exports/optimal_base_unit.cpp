/*
 * Turns a Python call into one call of offline::optimal_base_unit. Arguments are bound by name
 * inside py::guarded, then passed on with the evaluation state kept in the module and the module's
 * own simulator and percentage functions, which lets the evaluation recognise them.
 */
#include "vantor/offline/optimal_base_unit.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/offline_entry_points.hpp"

namespace vantor::exports {
namespace {

// The order is also the positional order for callers and has to agree with the text signature in
// the function's doc. The closing 7 makes every name required.
constexpr py::signature<7> parameters{
    "Vantor_Optimal_Base_Unit",
    {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"},
    7};

}  // namespace

PyObject* vantor_optimal_base_unit(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const py::arguments<parameters> given(args, kwargs);
        // Designated initialisers must follow the field order of the struct, so a field moved
        // there has to move here too.
        return offline::optimal_base_unit(module, evaluation_state(),
                                          {.casino = given.get<"casino">(),
                                           .table = given.get<"table">(),
                                           .currency = given.get<"currency">(),
                                           .initial_balance = given.get<"initial_balance">(),
                                           .goal = given.get<"goal">(),
                                           .max_loss = given.get<"max_loss">(),
                                           .username = given.get<"username">()},
                                          own_functions(module));
    });
}

}  // namespace vantor::exports
