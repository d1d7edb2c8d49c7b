// Calling Python callables and reaching attributes.
#pragma once

#include "common/py/object.hpp"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

namespace py {

inline object str_from(const char* utf8) { return object::steal(PyUnicode_FromString(utf8)); }

// Adds `value` to a module's namespace under `name`.
inline void bind(handle module, const char* name, handle value) {
    // The module takes its own reference, so the caller still owns `value`.
    check(PyModule_AddObjectRef(module.ptr(), name, value.ptr()));
}

inline object getattr(handle target, const char* name) {
    return object::steal(PyObject_GetAttrString(target.ptr(), name));
}

// Calls `callable` with positional arguments only.
template <class... Args>
object call(handle callable, const Args&... args) {
    // The spare first slot backs PY_VECTORCALL_ARGUMENTS_OFFSET: the callee may overwrite it for a
    // while, as a bound method does to put self in front without copying the arguments.
    std::array<PyObject*, sizeof...(Args) + 1> stack{nullptr, handle(args).ptr()...};
    return object::steal(PyObject_Vectorcall(callable.ptr(), stack.data() + 1,
                                             sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                             nullptr));
}

// Both members are borrowed and must outlive the call.
struct keyword {
    const char* name;
    handle value;
};

// Calls `callable` with positional arguments followed by keyword arguments.
inline object call_with_keywords(handle callable, std::initializer_list<handle> positional,
                                 std::initializer_list<keyword> keywords) {
    object names = object::steal(PyTuple_New(static_cast<Py_ssize_t>(keywords.size())));
    std::vector<PyObject*> stack;
    stack.reserve(positional.size() + keywords.size());
    for (handle value : positional) {
        stack.push_back(value.ptr());
    }
    Py_ssize_t name_index = 0;
    for (const keyword& item : keywords) {
        // The tuple steals the reference, hence release(). If a later name fails, the tuple frees
        // those already stored.
        PyTuple_SET_ITEM(names.get(), name_index++, str_from(item.name).release());
        stack.push_back(item.value.ptr());
    }
    // The count covers positional arguments only; keyword values follow in the order of `names`.
    // One positional and two keywords give three stack entries, a count of 1 and two names. No
    // offset flag here, as the stack has no spare slot.
    return object::steal(
        PyObject_Vectorcall(callable.ptr(), stack.data(), positional.size(), names.get()));
}

template <class... Args>
object call_method(handle target, const char* name, const Args&... args) {
    return call(getattr(target, name), args...);
}

// A failing __bool__ or __len__ gives -1, which throws instead of reading as false.
inline bool truth(handle value) { return check(PyObject_IsTrue(value.ptr())) == 1; }

inline object str(handle value) { return object::steal(PyObject_Str(value.ptr())); }

}  // namespace py
