// What the interpreter does between two instructions of Python code when it is
// asked to: run pending signal handlers, hand the lock to a thread that has
// waited for its switch interval, run pending calls. Native code that runs
// long without calling Python code gives the same openings through a call of
// an empty Python function, which checks for all of them on entry.
//
// Releasing and retaking the lock by hand does not do it: each release wakes a
// waiting thread before its switch interval is up, it finds the lock taken
// again and starts a new wait, and so never asks for the lock.
#pragma once

#include "common/py/call.hpp"
#include "common/py/sequence.hpp"

namespace py {

class interpreter_break {
public:
    interpreter_break() {
        const object code =
            object::steal(Py_CompileString("def opening():\n    pass\n", "<break>", Py_file_input));
        const object globals = object::steal(PyDict_New());
        check(PyDict_SetItemString(globals.get(), "__builtins__", builtins().get()));
        object::steal(PyEval_EvalCode(code.get(), globals.get(), globals.get()));
        opening_ = getitem(globals, str_from("opening"));
    }

    // Raises what a signal handler or another thread raised meanwhile.
    void operator()() const { call(opening_); }

private:
    object opening_;
};

}  // namespace py
