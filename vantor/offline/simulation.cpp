#include "vantor/offline/simulation.hpp"

#include "common/py/call.hpp"

#include <variant>

namespace vantor::offline {
namespace {

// An exact int (or bool, which computes as one) within long long, or an
// exact float.
std::optional<money> native_money(py::handle value) {
    PyObject* object = value.ptr();
    if (PyFloat_CheckExact(object)) {
        return PyFloat_AS_DOUBLE(object);
    }
    if (!PyLong_CheckExact(object) && !PyBool_Check(object)) {
        return std::nullopt;
    }
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(object, &overflow);
    if (overflow != 0) {
        return std::nullopt;
    }
    return money{static_cast<std::int64_t>(whole)};
}

std::optional<native_plan> native_plan_of(const run_arguments& given) {
    const auto base_unit = native_money(given.base_unit);
    const auto initial_balance = native_money(given.initial_balance);
    const auto goal = native_money(given.goal);
    const auto max_loss = native_money(given.max_loss);
    if (!base_unit || !initial_balance || !goal || !max_loss) {
        return std::nullopt;
    }
    return make_plan(*base_unit, *initial_balance, *goal, *max_loss);
}

// Each spin a call of randint through the namespace.
template <class Number>
outcome play_plain(const plan<Number>& amounts, const wheel& wheel) {
    run<Number> state(amounts);
    if (state.goes_on()) {
        wheel.spin_until([&](bool hit) {
            state.spin(hit);
            return state.goes_on();
        });
    }
    return state.end();
}

}  // namespace

simulation::simulation(const run_arguments& given) : given_(given), plan_(native_plan_of(given)) {}

outcome simulation::play(const wheel& wheel) const {
    if (!plan_) {
        return play_generic(given_, wheel);
    }
    const generator* untouched = wheel.untouched_generator();
    return std::visit(
        [&](const auto& amounts) {
            if (untouched) {
                return offline::play(amounts, [&] { return untouched->spin(); });
            }
            return play_plain(amounts, wheel);
        },
        *plan_);
}

py::object outcome_object(outcome result) {
    switch (result) {
    case outcome::yes:
        return py::str_from("yes");
    case outcome::no:
        return py::str_from("no");
    case outcome::neither:
        break;
    }
    return py::none();
}

}  // namespace vantor::offline
