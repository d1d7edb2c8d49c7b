// The exported live strategy: its arguments.
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/entry_points.hpp"
#include "vantor/session/driver.hpp"

namespace vantor::exports {
namespace {

// All eleven are required, in the order the doc's text signature shows. The spelling `liveStats`
// is what keyword callers must use; only the C++ field it fills is called live_stats.
constexpr py::signature<11> parameters{
    "Vantor_Strategy",
    {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number",
     "to_addr", "version", "liveStats"},
    11};

}  // namespace

// Runs a whole live session within one Python call: the arguments are bound first, so a bad call
// fails before session::run starts.
PyObject* vantor_strategy(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        // Declared outside the call to run, so the bound arguments stay in scope until the session
        // has ended.
        const py::arguments<parameters> given(args, kwargs);
        session::run(module, {.casino = given.get<"casino">(),
                              .table = given.get<"table">(),
                              .currency = given.get<"currency">(),
                              .base_unit = given.get<"base_unit">(),
                              .initial_balance = given.get<"initial_balance">(),
                              .goal = given.get<"goal">(),
                              .max_loss = given.get<"max_loss">(),
                              .number = given.get<"number">(),
                              .to_addr = given.get<"to_addr">(),
                              .version = given.get<"version">(),
                              .live_stats = given.get<"liveStats">()});
        // The session hands no result to Python, but a successful call must still return an
        // object, hence None.
        return py::none();
    });
}

}  // namespace vantor::exports
