// Our modules keep process-wide state, so each may live in one interpreter of
// a process at a time: the first interpreter that creates it owns it until it
// ends. Interpreters with their own GIL may import at the same moment, so the
// claim is atomic.
#pragma once

#include "common/py/object.hpp"

#include <atomic>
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
        std::int64_t expected = unowned;
        if (owner_.compare_exchange_strong(expected, current) || expected == current) {
            return true;
        }
        PyErr_SetString(PyExc_ImportError,
                        "Interpreter change detected - this module can only be loaded "
                        "into one interpreter per process.");
        return false;
    }

    // The owner has ended: the next interpreter to claim gets the module.
    void release() { owner_.store(unowned); }

private:
    static constexpr std::int64_t unowned = -1;
    std::atomic<std::int64_t> owner_{unowned};
};

}  // namespace py
