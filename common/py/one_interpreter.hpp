// Our modules keep process-wide state, so each may live in one interpreter of
// a process only: the first interpreter that creates it owns it.
#pragma once

#include "common/py/object.hpp"

#include <cstdint>

namespace py {

class interpreter_owner {
public:
    // Returns false with ImportError set when called from another interpreter.
    bool claim() {
        const std::int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
        if (current == -1) {
            return false;
        }
        if (owner_ == -1) {
            owner_ = current;
            return true;
        }
        if (owner_ != current) {
            PyErr_SetString(PyExc_ImportError,
                            "Interpreter change detected - this module can only be loaded "
                            "into one interpreter per process.");
            return false;
        }
        return true;
    }

private:
    std::int64_t owner_ = -1;
};

}  // namespace py
