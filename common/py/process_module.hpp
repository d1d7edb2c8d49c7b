// The life of a module that exists once per process: created by the first
// import in its interpreter, returned again by every later import (also once
// it was taken out of sys.modules), and never initialised twice while that
// interpreter lives. When the interpreter ends (Py_FinalizeEx,
// Py_EndInterpreter), the module and the claim on it end too, so that an
// interpreter started afterwards (an embedding host's next Py_Initialize)
// imports a fresh module. The module's state (a `module_state` or a kind of
// it) lives exactly as long.
#pragma once

#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/module_state.hpp"
#include "common/py/one_interpreter.hpp"

#include <memory>

namespace py {

template <class State>
class process_module {
public:
    explicit constexpr process_module(const char* reinitialisation_error)
        : reinitialisation_error_(reinitialisation_error) {}

    // The module's Py_mod_create slot.
    PyObject* create(PyObject* spec, const char* name) {
        if (!owner_.claim()) {
            return nullptr;
        }
        if (state_) {
            PyObject* module = state_->module().ptr();
            // CPython 3.12 forgets the state block of a module that a create slot
            // hands back (it sets the pointer to NULL, and the exec step
            // allocates a new one), so each repeated import would leak one.
            PyMem_Free(PyModule_GetState(module));
            return Py_NewRef(module);
        }
        return guarded([&] {
            watch_interpreter_end(name);
            object module_name = getattr(spec, "name");
            return object::steal(PyModule_NewObject(module_name.get()));
        });
    }

    // The module's Py_mod_exec slot: makes the state and runs `initialise`
    // once; a failure leaves nothing behind, so that a later import starts
    // afresh.
    template <class Initialise>
    int exec(PyObject* module, Initialise&& initialise) {
        if (state_) {
            if (state_->module().ptr() == module) {
                return 0;
            }
            PyErr_SetString(PyExc_RuntimeError, reinitialisation_error_);
            return -1;
        }
        const int status = guarded_status([&] {
            state_ = std::make_unique<State>(handle(module));
            detail::running_state = state_.get();
            initialise(handle(module));
        });
        if (status < 0) {
            end_state();
        }
        return status;
    }

    // Only while the module lives, which its functions' calls do.
    State& state() const { return *state_; }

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
        self->end_state();
        self->owner_.release();
    }

    void end_state() {
        detail::running_state = nullptr;
        state_.reset();
    }

    const char* reinitialisation_error_;
    interpreter_owner owner_;
    // Holds the module, as long as the interpreter that created it lives.
    std::unique_ptr<State> state_;
};

// The definition slots of a module whose life `Module` keeps and whose first
// import runs `Initialise`.
template <auto& Module, void (*Initialise)(handle)>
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
