// Recognising a module's own built-in functions in its namespace: by the C
// function behind them and the module they are bound to, whatever name or
// object may have been put in their place since.
#pragma once

#include "common/py/object.hpp"

namespace py {

struct own_function {
    PyCFunction code;
    handle module;

    bool is(handle candidate) const {
        return PyCFunction_Check(candidate.ptr()) &&
               PyCFunction_GetFunction(candidate.ptr()) == code &&
               PyCFunction_GetSelf(candidate.ptr()) == module.ptr();
    }
};

}  // namespace py
