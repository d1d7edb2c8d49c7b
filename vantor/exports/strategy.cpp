// The exported live strategy: its arguments.
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/entry_points.hpp"
#include "vantor/session/driver.hpp"

namespace vantor::exports {
namespace {

constexpr py::signature<11> parameters{
    "Vantor_Strategy",
    {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number",
     "to_addr", "version", "liveStats"},
    11};

}  // namespace

PyObject* vantor_strategy(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        const session::arguments given{values[0], values[1], values[2], values[3],
                                       values[4], values[5], values[6], values[7],
                                       values[8], values[9], values[10]};
        session::run(module, given);
        return py::none();
    });
}

}  // namespace vantor::exports
