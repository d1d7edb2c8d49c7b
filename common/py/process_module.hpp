// The life of a module that exists once per process: created by the first
// import in its interpreter, returned again by every later import (also once
// it was taken out of sys.modules), and never initialised twice while that
// interpreter lives. When the interpreter ends (Py_FinalizeEx,
// Py_EndInterpreter), the module and the claim on it end too, so that an
// interpreter started afterwards (an embedding host's next Py_Initialize)
// imports a fresh module.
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
    PyObject* create(PyObject* spec, const char* name) {
        if (!owner_.claim()) {
            return nullptr;
        }
        if (module_ != nullptr) {
            // CPython 3.12 forgets the state block of a module that a create slot
            // hands back (it sets the pointer to NULL, and the exec step
            // allocates a new one), so each repeated import would leak one.
            PyMem_Free(PyModule_GetState(module_));
            return Py_NewRef(module_);
        }
        return guarded([&] {
            watch_interpreter_end(name);
            object module_name = getattr(spec, "name");
            return object::steal(PyModule_NewObject(module_name.get()));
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
    // Leaves a token in the owning interpreter's own dict, which the
    // interpreter clears as it ends, after its modules and before its last
    // collection; the token's end lets the module go and frees the claim.
    void watch_interpreter_end(const char* name) {
        PyObject* interpreter_dict = PyInterpreterState_GetDict(PyInterpreterState_Get());
        if (interpreter_dict == nullptr) {
            PyErr_SetString(PyExc_RuntimeError, "the interpreter keeps no state for modules");
            throw_error();
        }
        object key = object::steal(PyUnicode_FromFormat("%s.process_module", name));
        if (check(PyDict_Contains(interpreter_dict, key.get())) == 1) {
            return;  // an import that failed earlier in this interpreter left it
        }
        object token = object::steal(PyCapsule_New(this, nullptr, interpreter_ended));
        check(PyDict_SetItem(interpreter_dict, key.get(), token.get()));
    }

    static void interpreter_ended(PyObject* token) {
        auto* self = static_cast<process_module*>(PyCapsule_GetPointer(token, nullptr));
        Py_CLEAR(self->module_);
        self->owner_.release();
    }

    const char* reinitialisation_error_;
    interpreter_owner owner_;
    // A strong reference, held as long as the interpreter that created the
    // module lives; a raw pointer, as the module object outlives any scope.
    PyObject* module_ = nullptr;
};

// The definition slots of a module whose life `Module` keeps and whose first
// import runs `Initialise`.
template <process_module& Module, void (*Initialise)(handle)>
struct module_slots {
    static PyObject* create(PyObject* spec, PyModuleDef* definition) {
        return Module.create(spec, definition->m_name);
    }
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
