// Argument lists of functions that take several parameters, each by position
// or by keyword, with the argument errors their callers know.
#pragma once

#include "common/py/lookup.hpp"
#include "common/py/object.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

namespace py {

template <std::size_t N>
struct signature {
    const char* function;
    std::array<const char*, N> names;
    std::size_t required;  // the first `required` parameters have no default
};

namespace detail {

[[noreturn]] inline void raise_count(const char* function, bool exact, std::size_t at_least,
                                     std::size_t at_most, Py_ssize_t given) {
    const bool too_few = given < static_cast<Py_ssize_t>(at_least);
    const char* bound = exact ? "exactly" : (too_few ? "at least" : "at most");
    const auto expected = static_cast<Py_ssize_t>(too_few ? at_least : at_most);
    PyErr_Format(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
                 function, bound, expected, expected == 1 ? "" : "s", given);
    throw_error();
}

// Index of the parameter called `key`, or N; compares by identity first so
// that interned names cost nothing.
template <std::size_t N>
std::size_t find_name(const std::array<object, N>& names, std::size_t from, PyObject* key) {
    for (std::size_t i = from; i < N; ++i) {
        if (names[i].get() == key) {
            return i;
        }
    }
    for (std::size_t i = from; i < N; ++i) {
        const int same = PyUnicode_Compare(names[i].get(), key);
        if (same == -1 && PyErr_Occurred()) {
            throw_error();
        }
        if (same == 0) {
            return i;
        }
    }
    return N;
}

// Checks every keyword once the parameters are filled: each must be a str
// naming a parameter that was not already given by position.
template <std::size_t N>
void check_keywords(const signature<N>& sig, const std::array<object, N>& names,
                    std::size_t positional, PyObject* kwargs) {
    Py_ssize_t pos = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
        if (!PyUnicode_Check(key)) {
            PyErr_Format(PyExc_TypeError, "%.200s() keywords must be strings", sig.function);
            throw_error();
        }
        if (find_name(names, positional, key) != N) {
            continue;
        }
        if (find_name(names, 0, key) < positional) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'",
                         sig.function, key);
        } else {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'",
                         sig.function, key);
        }
        throw_error();
    }
}

}  // namespace detail

// The parameters' values, positional arguments first, then the parameters
// named by keyword; an optional parameter not given stays empty.
template <std::size_t N>
std::array<object, N> parse(const signature<N>& sig, PyObject* args, PyObject* kwargs) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    const bool exact = sig.required == N;
    if (given > static_cast<Py_ssize_t>(N)) {
        detail::raise_count(sig.function, exact, sig.required, N, given);
    }
    const auto positional = static_cast<std::size_t>(given);
    std::array<object, N> values;
    for (std::size_t i = 0; i < positional; ++i) {
        values[i] = object::borrow(PyTuple_GET_ITEM(args, static_cast<Py_ssize_t>(i)));
    }
    const bool has_keywords = kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0;
    if (!has_keywords) {
        if (positional < sig.required) {
            detail::raise_count(sig.function, exact, sig.required, N, given);
        }
        return values;
    }
    std::array<object, N> names;
    for (std::size_t i = 0; i < N; ++i) {
        names[i] = object::steal(PyUnicode_InternFromString(sig.names[i]));
    }
    Py_ssize_t unused_keywords = PyDict_GET_SIZE(kwargs);
    for (std::size_t i = positional; i < N; ++i) {
        if (object found = item_if_present(kwargs, names[i])) {
            values[i] = std::move(found);
            --unused_keywords;
        } else if (i < sig.required) {
            detail::raise_count(sig.function, exact, sig.required, N, static_cast<Py_ssize_t>(i));
        }
    }
    if (unused_keywords > 0) {
        detail::check_keywords(sig, names, positional, kwargs);
    }
    return values;
}

// A parameter's name as a template argument, so that finding it in a
// signature happens, and fails, at compile time.
template <std::size_t L>
struct parameter_name {
    consteval parameter_name(const char (&name)[L]) {  // NOLINT(google-explicit-constructor)
        std::copy_n(name, L, text);
    }
    char text[L];
};

// The values of a parse by `Sig`, taken by parameter name: reordering the
// signature's names cannot swap two values, and a name it lacks does not
// compile.
template <const auto& Sig>
class arguments {
public:
    arguments(PyObject* args, PyObject* kwargs) : values_(parse(Sig, args, kwargs)) {}

    template <parameter_name Name>
    handle get() const {
        constexpr std::size_t found = index_of(Name);
        static_assert(found < std::tuple_size_v<decltype(Sig.names)>, "no parameter of that name");
        return values_[found];
    }

private:
    template <std::size_t L>
    static consteval std::size_t index_of(const parameter_name<L>& name) {
        const std::string_view wanted(name.text, L - 1);
        return static_cast<std::size_t>(std::find(Sig.names.begin(), Sig.names.end(), wanted) -
                                        Sig.names.begin());
    }

    std::array<object, std::tuple_size_v<decltype(Sig.names)>> values_;
};

}  // namespace py
