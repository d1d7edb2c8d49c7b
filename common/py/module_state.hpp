// What one of our modules runs with in the interpreter that executed it: the
// module, the builtins its functions see, and the function whose call gives
// the interpreter its openings. Made by the module's exec slot and ended with
// that interpreter (see process_module.hpp); a module of ours lives in one
// interpreter at a time, so each binary has at most one.
#pragma once

#include "common/py/call.hpp"
#include "common/py/sequence.hpp"

namespace py {

class module_state {
public:
    // The builtins are those of the code that imports the module (the import
    // system's own, whoever asked for the import), as a Python module's
    // functions keep those they were defined with: a later change of
    // sys.modules leaves them alone, a replaced builtins.round is seen.
    explicit module_state(handle module)
        : module_(object::borrow(module)), builtins_(object::borrow(PyEval_GetBuiltins())) {
        const object code =
            object::steal(Py_CompileString("def opening():\n    pass\n", "<break>", Py_file_input));
        const object globals = object::steal(PyDict_New());
        check(PyDict_SetItemString(globals.get(), "__builtins__", builtins_.get()));
        object::steal(PyEval_EvalCode(code.get(), globals.get(), globals.get()));
        opening_ = getitem(globals, str_from("opening"));
    }
    module_state(const module_state&) = delete;
    module_state& operator=(const module_state&) = delete;
    virtual ~module_state() = default;

    handle module() const { return module_; }
    handle builtins() const { return builtins_; }

    // What the interpreter does between two instructions of Python code when
    // it is asked to: run pending signal handlers, hand the lock to a thread
    // that has waited for its switch interval, run pending calls. The call of
    // an empty Python function checks for all of them on entry, and raises
    // what a signal handler or another thread raised meanwhile.
    //
    // Releasing and retaking the lock by hand does not do it: each release
    // wakes a waiting thread before its switch interval is up, it finds the
    // lock taken again and starts a new wait, and so never asks for the lock.
    void opening() const { call(opening_); }

private:
    object module_;
    object builtins_;  // the namespace dict
    object opening_;
};

namespace detail {
// This binary's module state while its interpreter lives, set by process_module.
inline module_state* running_state = nullptr;
}  // namespace detail

inline const module_state& state() {
    if (detail::running_state == nullptr) {
        // Only a function kept from a module whose first import failed gets here.
        PyErr_SetString(PyExc_RuntimeError, "the module's interpreter state has ended");
        throw_error();
    }
    return *detail::running_state;
}

// A name of the builtins, as a function of our module finds it.
inline object builtin(const char* name) {
    const object key = str_from(name);
    PyObject* found = PyDict_GetItemWithError(state().builtins().ptr(), key.get());
    if (found == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
        }
        throw_error();
    }
    return object::borrow(found);
}

// `import name` for a top-level module, as a function of our module runs it:
// through the __import__ of its builtins.
inline object import(const char* name) {
    const object importer = builtin("__import__");
    const object module_name = str_from(name);
    return call(importer, module_name);
}

// `print(message)` through the module's builtins, so that it goes wherever
// sys.stdout goes.
inline void print(handle message) { call(builtin("print"), message); }

}  // namespace py
