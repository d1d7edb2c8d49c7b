#include "vantor/offline/draw_self_check.hpp"

#include "common/py/call.hpp"
#include "common/py/number.hpp"
#include "vantor/core/pocket_draws.hpp"

#include <memory>

namespace vantor::offline {
namespace {

constexpr long long check_seed = 20241224;
constexpr int check_draws = 1000;

bool draws_alike(const shared_generator& found, bool& state_in_memory) {
    const py::object type =
        py::object::borrow(reinterpret_cast<PyObject*>(Py_TYPE(found.instance().get())));
    const shared_generator own = found.on(py::call(type, py::from_long(check_seed)));
    // On the heap: the calls below run Python code, which may call us again.
    // Never put back: the private generator is checked against it instead.
    const auto taken = std::make_unique<taken_state>(own);
    core::pocket_draws& native = taken->draws();
    const py::object randint = py::getattr(own.instance(), "randint");
    const py::object low = py::from_long(0);
    const py::object high = py::from_long(36);
    for (int draw = 0; draw < check_draws; ++draw) {
        const py::object pocket = py::call(randint, low, high);
        if (!PyLong_CheckExact(pocket.get())) {
            return false;
        }
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(pocket.get(), &overflow);
        if (overflow != 0 || value != native.next()) {
            return false;
        }
    }
    if (!own.has_state_of(native)) {
        return false;
    }
    state_in_memory = own.state_lies_in_memory();
    return true;
}

}  // namespace

std::optional<bool> native_draws_verdict(draw_verdict verdict) {
    switch (verdict) {
    case draw_verdict::unknown:
        return std::nullopt;
    case draw_verdict::same:
        return true;
    case draw_verdict::checking:
    case draw_verdict::different:
        break;
    }
    return false;
}

bool check_native_draws(const shared_generator& found, draw_verdict& verdict,
                        bool& state_in_memory) {
    verdict = draw_verdict::checking;
    bool alike = false;
    try {
        alike = draws_alike(found, state_in_memory);
    } catch (...) {
        verdict = draw_verdict::unknown;
        if (!py::holds_interpreter() || !PyErr_ExceptionMatches(PyExc_Exception)) {
            throw;
        }
        // A failure of the check (a MemoryError, say) is no difference found:
        // this call takes the plain path, and the next one checks again.
        PyErr_Clear();
        return false;
    }
    verdict = alike ? draw_verdict::same : draw_verdict::different;
    return alike;
}

}  // namespace vantor::offline
