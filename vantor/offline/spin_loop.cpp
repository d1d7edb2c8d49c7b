#include "vantor/offline/spin_loop.hpp"

#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/sequence.hpp"
#include "vantor/core/progression.hpp"

#include <memory>

namespace vantor::offline {
namespace {

constexpr const char* loop_source =
    "def spins(after_draw):\n"
    "    while after_draw(random.randint(0, 36)):\n"
    "        pass\n";

// The callback of the run in progress; none between runs, so that a callable
// kept from a traceback can do no harm. A run inside a run (a randint of the
// host's that simulates again) puts the outer one back when it ends.
struct slot {
    const spin_loop::callback* current = nullptr;
};

slot& slot_of(PyObject* capsule) {
    // Unnamed, as a name costs a compare per spin. Python code reaches the
    // capsule as after_draw.__self__, but cannot open it, nor bind after_draw
    // to another object; a callable kept past its run finds no callback.
    auto* cell = static_cast<slot*>(PyCapsule_GetPointer(capsule, nullptr));
    if (cell == nullptr) {
        py::throw_error();
    }
    return *cell;
}

PyObject* after_draw(PyObject* capsule, PyObject* result) {
    return py::guarded([&] {
        const spin_loop::callback* current = slot_of(capsule).current;
        if (current == nullptr) {
            PyErr_SetString(PyExc_RuntimeError, "the simulated run has ended");
            py::throw_error();
        }
        return py::boolean(current->call(current->target, result));
    });
}

PyMethodDef after_draw_definition = {"after_draw", after_draw, METH_O, nullptr};

void free_slot(PyObject* capsule) {
    delete static_cast<slot*>(PyCapsule_GetPointer(capsule, nullptr));
}

}  // namespace

spin_loop::spin_loop(py::handle module) : covered_(py::new_list()) {
    for (int number : core::covered_numbers) {
        py::append(covered_, py::object::steal(PyLong_FromLong(number)));
    }
    // The function's globals are the module's namespace; defining it there
    // binds nothing in it, the definition going to a dict of its own. Made
    // while the module is executed, it keeps the builtins of the code that
    // imported it, as a Python module's functions do.
    const py::object code =
        py::object::steal(Py_CompileString(loop_source, "<Vantor spins>", Py_file_input));
    const py::object definitions = py::object::steal(PyDict_New());
    py::object::steal(
        PyEval_EvalCode(code.get(), PyModule_GetDict(module.ptr()), definitions.get()));
    loop_ = py::getitem(definitions, py::str_from("spins"));
    auto cell = std::make_unique<slot>();
    current_ = py::object::steal(PyCapsule_New(cell.get(), nullptr, free_slot));
    cell.release();
    after_draw_ = py::object::steal(PyCFunction_New(&after_draw_definition, current_.get()));
}

void spin_loop::run_erased(const callback& after_draw) const {
    slot& cell = slot_of(current_.get());
    const callback* outer = cell.current;
    cell.current = &after_draw;
    try {
        py::call(loop_, after_draw_);
    } catch (...) {
        cell.current = outer;
        throw;
    }
    cell.current = outer;
}

bool spin_loop::covers(PyObject* result) const {
    if (PyLong_CheckExact(result)) {
        // An int beyond the compact ones is none of the covered numbers.
        const auto* number = reinterpret_cast<PyLongObject*>(result);
        return PyUnstable_Long_IsCompact(number) &&
               core::is_covered(PyUnstable_Long_CompactValue(number));
    }
    return py::check(PySequence_Contains(covered_.get(), result)) == 1;
}

}  // namespace vantor::offline
