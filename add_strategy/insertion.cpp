#include "add_strategy/insertion.hpp"

#include "add_strategy/text_file.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/module_state.hpp"
#include "common/py/number.hpp"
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

// `lines` is a tuple of our own (read_lines): its items stay while we hold it,
// whatever code the comparisons run.
py::handle line_at(py::handle lines, Py_ssize_t index) {
    return PyTuple_GET_ITEM(lines.ptr(), index);
}

Py_ssize_t line_count(py::handle lines) { return PyTuple_GET_SIZE(lines.ptr()); }

std::optional<Py_ssize_t> find_anchor(py::handle lines, py::handle anchor) {
    for (Py_ssize_t i = 0; i < line_count(lines); ++i) {
        if (py::check(PySequence_Contains(line_at(lines, i).ptr(), anchor.ptr())) == 1) {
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

// Where the text goes: after `head`, which stands for the anchor's line, and
// after the lines repeated from those that follow it.
struct place {
    Py_ssize_t anchor;
    py::object head;
    Py_ssize_t repeated;
};

// Whether the original text at the insertion's place already begins with the
// text: what the anchor's line lost, then the lines after the repeated ones.
// Taken with the interpreter's own operations, as Python code would take it:
// line[len(head):] + "".join(lines[after:]).
bool already_follows(py::handle lines, const place& at, py::handle code_to_add) {
    const Py_ssize_t kept = PyObject_Length(at.head.get());
    if (kept < 0) {
        py::throw_error();
    }
    py::object from_kept = py::from_long(kept);
    py::object tail = py::object::steal(PySlice_New(from_kept.get(), nullptr, nullptr));
    py::object lost = py::getitem(line_at(lines, at.anchor), tail);
    py::object after = py::object::steal(
        PyTuple_GetSlice(lines.ptr(), at.anchor + 1 + at.repeated, line_count(lines)));
    py::object rest = py::object::steal(PyUnicode_Join(py::str_from("").get(), after.get()));
    py::object following = py::add(lost, rest);
    return py::truth(py::call_method(following, "startswith", code_to_add));
}

py::object with_insertion(py::handle lines, const place& at, py::handle code_to_add) {
    py::object new_lines = py::new_list();
    for (Py_ssize_t i = 0; i < at.anchor; ++i) {
        py::append(new_lines, line_at(lines, i));
    }
    py::append(new_lines, at.head);
    for (Py_ssize_t k = 1; k <= at.repeated; ++k) {
        py::append(new_lines, line_at(lines, at.anchor + k));
    }
    py::append(new_lines, code_to_add);
    for (Py_ssize_t i = at.anchor + 1; i < line_count(lines); ++i) {
        py::append(new_lines, line_at(lines, i));
    }
    return new_lines;
}

void edit(insertion kind, when_present policy, py::handle file_path, py::handle code_to_add,
          py::handle target_line) {
    py::object lines = read_lines(file_path);
    const std::optional<Py_ssize_t> anchor = find_anchor(lines, target_line);
    if (!anchor) {
        py::print(py::object::steal(PyUnicode_FromFormat(
            "Target line '%S' not found in file. Code not added.", target_line.ptr())));
        return;
    }
    const auto count = static_cast<std::size_t>(line_count(lines));
    const std::optional<std::size_t> repeated =
        repeated_lines(kind, static_cast<std::size_t>(*anchor), count);
    if (!repeated) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        py::throw_error();
    }
    py::handle line = line_at(lines, *anchor);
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
    // Any failure, a C++ one (std::bad_alloc: MemoryError) included, as the
    // interpreter's exception; those of the kind Exception are reported.
    if (py::guarded_status([&] { edit(kind, policy, file_path, code_to_add, target_line); }) == 0) {
        return;
    }
    if (!PyErr_ExceptionMatches(PyExc_Exception)) {
        py::throw_error();
    }
    py::object failure = py::object::steal(PyErr_GetRaisedException());
    py::print(py::object::steal(PyUnicode_FromFormat("An error occurred: %S", failure.get())));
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
