#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"
#include "vantor/host/rovanti.hpp"
#include "vantor/namespace.hpp"
#include "vantor/offline/announce.hpp"
#include "vantor/offline/percentage.hpp"
#include "vantor/operations.hpp"
#include "vantor/own_operations.hpp"

namespace vantor {
namespace {

constexpr py::signature<7> parameters{
    "Vantor_Optimal_Base_Unit",
    {"casino", "table", "currency", "initial_balance", "goal", "max_loss", "username"},
    7};

struct search {
    py::handle module;
    py::handle initial_balance;
    py::handle goal;
    py::handle max_loss;
    py::handle username;

    // No larger than the goal, the balance or the loss limit, tested in that order.
    bool is_eligible(py::handle base_unit) const {
        return py::less_equal(base_unit, goal) && py::less_equal(base_unit, initial_balance) &&
               py::less_equal(base_unit, max_loss);
    }

    py::object percentage_of(py::handle base_unit) const {
        const py::object percentage = global(module, "Vantor_Percentage");
        if (is_own(operation::percentage, percentage)) {
            return offline::success_percentage(module,
                                               {base_unit, initial_balance, goal, max_loss});
        }
        return py::call(percentage, base_unit, initial_balance, goal, max_loss, username,
                        py::boolean(true));
    }
};

}  // namespace

PyObject* vantor_optimal_base_unit(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        const search over{module, values[3], values[4], values[5], values[6]};
        offline::announce("Please wait while calculating the optimal base unit ...");
        const py::object percentages = py::new_list();
        const py::object base_units =
            host::rovanti(module).get_base_units(values[0], values[1], values[2]);
        const py::object not_eligible = py::from_double(0.0);
        const py::object candidates = py::iterate(base_units);
        while (const py::object base_unit = py::next(candidates)) {
            py::append(percentages,
                       over.is_eligible(base_unit) ? over.percentage_of(base_unit) : not_eligible);
        }
        const py::object best = py::call(py::builtin("max"), percentages);
        const py::object index = py::call_method(percentages, "index", best);
        const py::object chosen = py::getitem(base_units, index);
        return py::object::steal(PyTuple_Pack(2, chosen.get(), best.get()));
    });
}

}  // namespace vantor
