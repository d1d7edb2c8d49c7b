#include "add_strategy/insertion.hpp"

#include "add_strategy/text_file.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/sequence.hpp"

#include <array>
#include <cstddef>
#include <optional>

namespace add_strategy {
namespace {

// How many of the lines after the anchor's line go ahead of the text; nullopt
// when the three lines that close the host's block are not all there.
std::optional<std::size_t> repeated_lines(insertion kind, std::size_t anchor, std::size_t count) {
    if (kind == insertion::after_line || anchor + 1 >= count) {
        return 0;
    }
    if (kind == insertion::after_two_lines) {
        return 1;
    }
    if (anchor + 3 < count) {
        return 3;
    }
    return std::nullopt;
}

void print(py::object message) { py::call(py::builtin("print"), message); }

std::optional<Py_ssize_t> find_anchor(py::handle lines, py::handle anchor) {
    const Py_ssize_t count = PyList_GET_SIZE(lines.ptr());
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (py::check(PySequence_Contains(PyList_GET_ITEM(lines.ptr(), i), anchor.ptr())) == 1) {
            return i;
        }
    }
    return std::nullopt;
}

py::object without_line_end(py::handle line) {
    py::object newline = py::str_from("\n");
    if (!py::truth(py::call_method(line, "endswith", newline))) {
        return py::object::borrow(line);
    }
    return py::call_method(line, "rstrip", newline);
}

py::object slice(py::handle lines, Py_ssize_t from) {
    return py::object::steal(PyList_GetSlice(lines.ptr(), from, PyList_GET_SIZE(lines.ptr())));
}

// Where the text goes: after `head`, which stands for the anchor's line, and
// after the lines repeated from those that follow it.
struct place {
    Py_ssize_t anchor;
    py::object head;
    Py_ssize_t repeated;
};

// Whether the original text at the insertion's place already begins with the
// text: what the anchor's line lost, then the lines after the repeated ones.
bool already_follows(py::handle lines, const place& at, py::handle code_to_add) {
    py::handle line = PyList_GET_ITEM(lines.ptr(), at.anchor);
    py::object lost = py::object::steal(
        PyUnicode_Substring(line.ptr(), PyUnicode_GetLength(at.head.get()), PY_SSIZE_T_MAX));
    py::object rest = py::object::steal(
        PyUnicode_Join(py::str_from("").get(), slice(lines, at.anchor + 1 + at.repeated).get()));
    py::object following = py::object::steal(PyUnicode_Concat(lost.get(), rest.get()));
    return py::truth(py::call_method(following, "startswith", code_to_add));
}

py::object with_insertion(py::handle lines, const place& at, py::handle code_to_add) {
    py::object new_lines = py::object::steal(PyList_GetSlice(lines.ptr(), 0, at.anchor));
    py::append(new_lines, at.head);
    for (Py_ssize_t k = 1; k <= at.repeated; ++k) {
        py::append(new_lines, PyList_GET_ITEM(lines.ptr(), at.anchor + k));
    }
    py::append(new_lines, code_to_add);
    for (Py_ssize_t i = at.anchor + 1; i < PyList_GET_SIZE(lines.ptr()); ++i) {
        py::append(new_lines, PyList_GET_ITEM(lines.ptr(), i));
    }
    return new_lines;
}

void edit(insertion kind, when_present policy, py::handle file_path, py::handle code_to_add,
          py::handle target_line) {
    py::object lines = read_lines(file_path);
    const std::optional<Py_ssize_t> anchor = find_anchor(lines, target_line);
    if (!anchor) {
        print(py::object::steal(PyUnicode_FromFormat(
            "Target line '%S' not found in file. Code not added.", target_line.ptr())));
        return;
    }
    const auto count = static_cast<std::size_t>(PyList_GET_SIZE(lines.get()));
    const std::optional<std::size_t> repeated =
        repeated_lines(kind, static_cast<std::size_t>(*anchor), count);
    if (!repeated) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        py::throw_error();
    }
    py::handle line = PyList_GET_ITEM(lines.get(), *anchor);
    const place at{
        *anchor, kind == insertion::after_line ? without_line_end(line) : py::object::borrow(line),
        static_cast<Py_ssize_t>(*repeated)};
    if (policy == when_present::skip && already_follows(lines, at, code_to_add)) {
        return;
    }
    write_lines(file_path, with_insertion(lines, at, code_to_add));
}

constexpr std::array<const char*, 3> parameters{"file_path", "code_to_add", "target_line"};

PyObject* entry_point(insertion kind, const py::signature<3>& signature, PyObject* args,
                      PyObject* kwargs) {
    return py::guarded([&] {
        auto [file_path, code_to_add, target_line] = py::parse(signature, args, kwargs);
        insert_code(kind, when_present::insert_again, file_path, code_to_add, target_line);
        return py::none();
    });
}

}  // namespace

void insert_code(insertion kind, when_present policy, py::handle file_path, py::handle code_to_add,
                 py::handle target_line) {
    try {
        edit(kind, policy, file_path, code_to_add, target_line);
    } catch (const py::error_already_set&) {
        if (!PyErr_ExceptionMatches(PyExc_Exception)) {
            throw;
        }
        py::object failure = py::object::steal(PyErr_GetRaisedException());
        print(py::object::steal(PyUnicode_FromFormat("An error occurred: %S", failure.get())));
    }
}

PyObject* add_code_after_line(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr py::signature<3> signature{"add_code_after_line", parameters, 3};
    return entry_point(insertion::after_line, signature, args, kwargs);
}

PyObject* add_code_after_two_lines(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr py::signature<3> signature{"add_code_after_two_lines", parameters, 3};
    return entry_point(insertion::after_two_lines, signature, args, kwargs);
}

PyObject* add_code_after_three_lines(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr py::signature<3> signature{"add_code_after_three_lines", parameters, 3};
    return entry_point(insertion::after_three_lines, signature, args, kwargs);
}

}  // namespace add_strategy
