// The life of a module that exists once per process: created by the first
// import in its interpreter, returned again by every later import (also once
// it was taken out of sys.modules), and never initialised twice.
#pragma once

#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/one_interpreter.hpp"

namespace py {

class process_module {
public:
    explicit constexpr process_module(const char* reinitialisation_error)
        : reinitialisation_error_(reinitialisation_error) {}

    // The module's Py_mod_create slot.
    PyObject* create(PyObject* spec) {
        if (!owner_.claim()) {
            return nullptr;
        }
        if (module_ != nullptr) {
            return Py_NewRef(module_);
        }
        return guarded([&] {
            object name = getattr(spec, "name");
            return object::steal(PyModule_NewObject(name.get()));
        });
    }

    // The module's Py_mod_exec slot: runs `initialise` once; a failure leaves
    // nothing behind, so that a later import starts afresh.
    template <class Initialise>
    int exec(PyObject* module, Initialise&& initialise) {
        if (module_ != nullptr) {
            if (module_ == module) {
                return 0;
            }
            PyErr_SetString(PyExc_RuntimeError, reinitialisation_error_);
            return -1;
        }
        module_ = Py_NewRef(module);
        const int status = guarded_status([&] { initialise(handle(module)); });
        if (status < 0) {
            Py_CLEAR(module_);
        }
        return status;
    }

private:
    const char* reinitialisation_error_;
    interpreter_owner owner_;
    // A strong reference kept as a raw pointer on purpose: the module lives as
    // long as the process, and no destructor may touch it after finalisation.
    PyObject* module_ = nullptr;
};

// The definition slots of a module whose life `Module` keeps and whose first
// import runs `Initialise`.
template <process_module& Module, void (*Initialise)(handle)>
struct module_slots {
    static PyObject* create(PyObject* spec, PyModuleDef*) { return Module.create(spec); }
    static int exec(PyObject* module) { return Module.exec(module, Initialise); }

    static inline PyModuleDef_Slot table[] = {
        {Py_mod_create, reinterpret_cast<void*>(create)},
        {Py_mod_exec, reinterpret_cast<void*>(exec)},
        // Lets every interpreter reach our create slot, which refuses all but the first.
        {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
        {0, nullptr},
    };
};

}  // namespace py
