#include "add_strategy/text_file.hpp"

#include "common/py/call.hpp"
#include "common/py/closing.hpp"
#include "common/py/module_state.hpp"
#include "common/py/number.hpp"
#include "common/py/sequence.hpp"

namespace add_strategy {
namespace {

py::object open_text(py::handle file_path, const char* mode) {
    py::object mode_text = py::str_from(mode);
    return py::call(py::builtin("open"), file_path, mode_text);
}

// Fails as writing in place would, before anything changes: the folder may
// let us replace a file that we may not write.
void check_writable(py::handle file_path) {
    py::object file = open_text(file_path, "a");
    py::call_method(file, "close");
}

py::object permission_bits(py::handle os, py::handle target) {
    py::object status = py::call_method(os, "stat", target);
    py::object all_permissions = py::from_long(07777);
    return py::object::steal(
        PyNumber_And(py::getattr(status, "st_mode").get(), all_permissions.get()));
}

// Whether the error being raised says that the folder takes no new file: a
// user-data folder whose access list lets the user write the page but not
// create files beside it. On Windows tempfile.mkstemp reports that as
// FileExistsError, once it has tried every name it would.
bool folder_refuses_new_files() {
    return PyErr_ExceptionMatches(PyExc_PermissionError) ||
           PyErr_ExceptionMatches(PyExc_FileExistsError);
}

// A new empty file of our own in `folder`: its path, taken from mkstemp's
// pair as `fd, path = ...` takes it; nothing when the folder refuses one.
py::object make_temporary(py::handle os, py::handle folder) {
    py::object mkstemp = py::getattr(py::import("tempfile"), "mkstemp");
    py::object made;
    try {
        made = py::call_with_keywords(mkstemp, {}, {{"dir", folder}});
    } catch (const py::error_already_set&) {
        if (!folder_refuses_new_files()) {
            throw;
        }
        PyErr_Clear();
        return py::object();
    }
    auto [descriptor, path] = py::unpack_two(made);
    py::call_method(os, "close", descriptor);
    return path;
}

void fill(py::handle file_path, py::handle lines) {
    py::object file = open_text(file_path, "w");
    py::with_closing(file, [&] { return py::call_method(file, "writelines", lines); });
}

// Windows refuses to replace a file that another process (an editor, a virus
// scanner, the host itself) holds open, with PermissionError. As pip does for
// its own atomic writes, the replace is tried again, for about a second.
constexpr int replace_attempts = 11;
constexpr double replace_pause_seconds = 0.1;

void replace_retrying(py::handle os, py::handle temporary, py::handle target) {
    for (int attempt = 1;; ++attempt) {
        try {
            py::call_method(os, "replace", temporary, target);
            return;
        } catch (const py::error_already_set&) {
            if (attempt == replace_attempts || !PyErr_ExceptionMatches(PyExc_PermissionError)) {
                throw;
            }
            PyErr_Clear();
        }
        py::object pause = py::from_double(replace_pause_seconds);
        py::call_method(py::import("time"), "sleep", pause);
    }
}

// Runs the steps through the temporary file. An OSError of theirs that names
// a file is made to name the page instead, as the plain write's error would:
// the user never heard of the temporary file.
template <class Steps>
void naming_the_page(py::handle file_path, Steps&& steps) {
    try {
        steps();
    } catch (const py::error_already_set&) {
        if (!PyErr_ExceptionMatches(PyExc_OSError)) {
            throw;
        }
        py::object error = py::object::steal(PyErr_GetRaisedException());
        if (py::getattr(error, "filename").get() != Py_None) {
            py::check(PyObject_SetAttrString(error.get(), "filename", file_path.ptr()));
            py::check(PyObject_DelAttrString(error.get(), "filename2"));
        }
        PyErr_SetRaisedException(error.release());
        throw;
    }
}

}  // namespace

py::object read_lines(py::handle file_path) {
    py::object file = open_text(file_path, "r");
    py::object lines = py::with_closing(file, [&] { return py::call_method(file, "readlines"); });
    return py::object::steal(PySequence_Tuple(lines.get()));
}

void write_lines(py::handle file_path, py::handle lines) {
    py::object os = py::import("os");
    py::object os_path = py::getattr(os, "path");
    check_writable(file_path);
    // The file a link points to is the one rewritten, as in place.
    py::object target = py::call_method(os_path, "realpath", file_path);
    py::object mode = permission_bits(os, target);
    py::object folder = py::call_method(os_path, "dirname", target);
    naming_the_page(file_path, [&] {
        py::object temporary = make_temporary(os, folder);
        if (!temporary) {
            fill(file_path, lines);
            return;
        }
        py::on_failure(
            [&] {
                fill(temporary, lines);
                py::call_method(os, "chmod", temporary, mode);
                replace_retrying(os, temporary, target);
            },
            [&] { py::call_method(os, "remove", temporary); });
    });
}

}  // namespace add_strategy
