/*
 * Cuts marked blocks out of a text file and writes the other lines back. Both entry points pass
 * their token pair to one routine, which reads the lines, sifts them and writes what is kept. Each
 * line is checked for a marker first; while a block is open, the line is dropped and its tokens
 * counted, which may end the block.
 */
#include "add_strategy/removal.hpp"

#include "add_strategy/text_file.hpp"
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "common/py/call.hpp"
#include "common/py/sequence.hpp"

#include <array>
#include <cstddef>

namespace add_strategy {
namespace {

// The block being removed: it ends at the first line where the openings minus
// the closings counted since its marker's line fall to zero or below.
class block {
public:
    // A marker's line starts a block, also inside another one.
    void start() {
        inside_ = true;
        // The count begins anew, so a marker met inside a block makes it end where the newer
        // marker's openings close.
        open_ = 0;
    }
    bool inside() const { return inside_; }
    void count(std::ptrdiff_t openings, std::ptrdiff_t closings) {
        // Only a line's net change matters: `if (a) {` gives 1, `} else {` leaves 1, and `}` gives
        // 0, which ends the block. A marker's line without openings goes alone.
        open_ += openings - closings;
        if (open_ <= 0) {
            inside_ = false;
        }
    }

private:
    bool inside_ = false;
    std::ptrdiff_t open_ = 0;
};

struct tokens {
    const char* opening;
    const char* closing;
};

// Goes through the markers afresh for every line, as a Python `any` would.
bool holds_marker(py::handle line, py::handle start_markers) {
    py::object markers = py::iterate(start_markers);
    while (py::object marker = py::next(markers)) {
        if (py::check(PySequence_Contains(line.ptr(), marker.get())) == 1) {
            return true;
        }
    }
    return false;
}

std::ptrdiff_t occurrences(py::handle line, py::handle token) {
    const Py_ssize_t found = PyUnicode_Count(line.ptr(), token.ptr(), 0, PY_SSIZE_T_MAX);
    if (found == -1) {
        py::throw_error();
    }
    return found;
}

py::object remaining_lines(py::handle lines, py::handle start_markers, const tokens& syntax) {
    py::object opening = py::str_from(syntax.opening);
    py::object closing = py::str_from(syntax.closing);
    py::object kept = py::new_list();
    block current;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(lines.ptr()); ++i) {
        py::handle line = PyTuple_GET_ITEM(lines.ptr(), i);
        if (holds_marker(line, start_markers)) {
            current.start();
        }
        // Asked before counting, so the line that closes a block is dropped too. An unclosed block
        // runs to the end of the file.
        if (current.inside()) {
            current.count(occurrences(line, opening), occurrences(line, closing));
        } else {
            py::append(kept, line);
        }
    }
    return kept;
}

constexpr std::array<const char*, 2> parameters{"file_path", "start_markers"};

PyObject* removal(const py::signature<2>& signature, const tokens& syntax, PyObject* args,
                  PyObject* kwargs) {
    return py::guarded([&] {
        auto [file_path, start_markers] = py::parse(signature, args, kwargs);
        py::object lines = read_lines(file_path);
        // Sifting finishes before the write begins, so an exception from a marker check leaves the
        // file untouched.
        write_lines(file_path, remaining_lines(lines, start_markers, syntax));
        return py::none();
    });
}

}  // namespace

PyObject* delete_blocks_from_html_file(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr py::signature<2> signature{"delete_blocks_from_html_file", parameters, 2};
    // The opening stops short of its bracket, so that tags with attributes count.
    return removal(signature, {"<div", "</div>"}, args, kwargs);
}

PyObject* delete_blocks_from_js_file(PyObject*, PyObject* args, PyObject* kwargs) {
    static constexpr py::signature<2> signature{"delete_blocks_from_js_file", parameters, 2};
    return removal(signature, {"{", "}"}, args, kwargs);
}

}  // namespace add_strategy
