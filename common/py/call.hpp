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
    check(PyModule_AddObjectRef(module.ptr(), name, value.ptr()));
}

inline object getattr(handle target, const char* name) {
    return object::steal(PyObject_GetAttrString(target.ptr(), name));
}

// Calls `callable` with positional arguments only.
template <class... Args>
object call(handle callable, const Args&... args) {
    std::array<PyObject*, sizeof...(Args) + 1> stack{nullptr, handle(args).ptr()...};
    return object::steal(PyObject_Vectorcall(callable.ptr(), stack.data() + 1,
                                             sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                             nullptr));
}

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
        PyTuple_SET_ITEM(names.get(), name_index++, str_from(item.name).release());
        stack.push_back(item.value.ptr());
    }
    return object::steal(
        PyObject_Vectorcall(callable.ptr(), stack.data(), positional.size(), names.get()));
}

template <class... Args>
object call_method(handle target, const char* name, const Args&... args) {
    return call(getattr(target, name), args...);
}

// The namespace of the interpreter's `builtins` module: the builtins that a
// module's own functions see, whoever calls them. Never the calling frame's,
// which a host running us from exec() with builtins of its own would decide.
inline object builtins() {
    object module =
        object::steal(PyImport_ImportModuleLevel("builtins", nullptr, nullptr, nullptr, 0));
    PyObject* namespace_dict = PyModule_GetDict(module.get());
    if (namespace_dict == nullptr) {
        throw_error();
    }
    return object::borrow(namespace_dict);
}

// A name of the builtins, as a function of our module finds it.
inline object builtin(const char* name) {
    object namespace_dict = builtins();
    object key = str_from(name);
    PyObject* found = PyDict_GetItemWithError(namespace_dict.get(), key.get());
    if (found == nullptr) {
        if (!PyErr_Occurred()) {
            PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
        }
        throw_error();
    }
    return object::borrow(found);
}

// `import name` for a top-level module, as a function of our module runs it:
// through the __import__ of the builtins above.
inline object import(const char* name) {
    object importer = builtin("__import__");
    object module_name = str_from(name);
    return call(importer, module_name);
}

inline bool truth(handle value) { return check(PyObject_IsTrue(value.ptr())) == 1; }

inline object str(handle value) { return object::steal(PyObject_Str(value.ptr())); }

}  // namespace py
