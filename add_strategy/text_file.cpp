#include "add_strategy/text_file.hpp"

#include "common/py/call.hpp"
#include "common/py/closing.hpp"
#include "common/py/number.hpp"

namespace add_strategy {
namespace {

py::object open_text(py::handle file_path, const char* mode) {
    py::object mode_text = py::str_from(mode);
    return py::call(py::builtin("open"), file_path, mode_text);
}

// Fails as writing in place would, before anything changes: the folder may
// let us replace a file that we may not write.
void check_writable(py::handle target) {
    py::object file = open_text(target, "a");
    py::call_method(file, "close");
}

py::object permission_bits(py::handle os, py::handle target) {
    py::object status = py::call_method(os, "stat", target);
    py::object all_permissions = py::from_long(07777);
    return py::object::steal(
        PyNumber_And(py::getattr(status, "st_mode").get(), all_permissions.get()));
}

// A new empty file of our own in `folder`; its path.
py::object make_temporary(py::handle os, py::handle folder) {
    py::object mkstemp = py::getattr(py::import("tempfile"), "mkstemp");
    py::object made = py::call_with_keywords(mkstemp, {}, {{"dir", folder}});
    py::call_method(os, "close", py::object::borrow(PyTuple_GET_ITEM(made.get(), 0)));
    return py::object::borrow(PyTuple_GET_ITEM(made.get(), 1));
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

}  // namespace

py::object read_lines(py::handle file_path) {
    py::object file = open_text(file_path, "r");
    py::object lines = py::with_closing(file, [&] { return py::call_method(file, "readlines"); });
    return py::object::steal(PySequence_List(lines.get()));
}

void write_lines(py::handle file_path, py::handle lines) {
    py::object os = py::import("os");
    py::object os_path = py::getattr(os, "path");
    // The file a link points to is the one rewritten, as in place.
    py::object target = py::call_method(os_path, "realpath", file_path);
    check_writable(target);
    py::object mode = permission_bits(os, target);
    py::object temporary = make_temporary(os, py::call_method(os_path, "dirname", target));
    py::scope_guard remove_temporary([&] { py::call_method(os, "remove", temporary); });
    fill(temporary, lines);
    py::call_method(os, "chmod", temporary, mode);
    replace_retrying(os, temporary, target);
    remove_temporary.dismiss();
}

}  // namespace add_strategy
