/*
 * Binds a Python call's arguments and passes four amounts, the already_checked flag, the module's
 * evaluation state and its own functions to offline::percentage, all inside py::guarded.
 */
#include "vantor/offline/percentage.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/offline_entry_points.hpp"

namespace vantor::exports {
namespace {

// Six names but only 5 required: already_checked may be left out, and the doc's signature gives
// its default as False. An optional name has to stay behind the required ones.
constexpr py::signature<6> parameters{
    "Vantor_Percentage",
    {"base_unit", "initial_balance", "goal", "max_loss", "username", "already_checked"},
    5};

}  // namespace

PyObject* vantor_percentage(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const py::arguments<parameters> given(args, kwargs);
        // `username` is in the host's call but not used: the estimate is the
        // same for every user.
        return offline::percentage(module, evaluation_state(),
                                   {.base_unit = given.get<"base_unit">(),
                                    .initial_balance = given.get<"initial_balance">(),
                                    .goal = given.get<"goal">(),
                                    .max_loss = given.get<"max_loss">()},
                                   given.get<"already_checked">(), own_functions(module));
    });
}

}  // namespace vantor::exports
