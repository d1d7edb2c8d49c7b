#include "vantor/offline/draw_self_check.hpp"

#include "common/py/call.hpp"
#include "common/py/closing.hpp"
#include "common/py/number.hpp"
#include "vantor/core/pocket_draws.hpp"

namespace vantor::offline {
namespace {

enum class verdict { unknown, checking, same, different };

// One interpreter per process, and its lock held throughout.
verdict process_verdict = verdict::unknown;

constexpr long long check_seed = 20241224;
constexpr int check_draws = 1000;

bool same_state(const core::mt_state& a, const core::mt_state& b) {
    return a.words == b.words && a.index == b.index;
}

bool draws_alike(const shared_generator& found) {
    const py::object type =
        py::object::borrow(reinterpret_cast<PyObject*>(Py_TYPE(found.instance().get())));
    const shared_generator own = found.on(py::call(type, py::from_long(check_seed)));
    core::pocket_draws native(own.read_state());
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
    return same_state(own.read_state(), native.state());
}

}  // namespace

std::optional<bool> native_draws_verdict() {
    switch (process_verdict) {
    case verdict::unknown:
        return std::nullopt;
    case verdict::same:
        return true;
    case verdict::checking:
    case verdict::different:
        break;
    }
    return false;
}

bool check_native_draws(const shared_generator& found) {
    process_verdict = verdict::checking;
    py::scope_guard undecided([] { process_verdict = verdict::unknown; });
    bool alike = false;
    try {
        alike = draws_alike(found);
    } catch (const py::error_already_set&) {
        if (!PyErr_ExceptionMatches(PyExc_Exception)) {
            throw;
        }
        // A failure of the check (a MemoryError, say) is no difference found:
        // this call takes the plain path, and the next one checks again.
        PyErr_Clear();
        return false;
    }
    undecided.dismiss();
    process_verdict = alike ? verdict::same : verdict::different;
    return alike;
}

}  // namespace vantor::offline
