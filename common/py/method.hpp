// Entries of a module's method table.
#pragma once

#include "common/py/object.hpp"

namespace py {

// Functions that take (module, args, kwargs) go into the table as PyCFunction.
template <class Function>
PyCFunction as_method(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

inline constexpr int with_keywords = METH_VARARGS | METH_KEYWORDS;

}  // namespace py
