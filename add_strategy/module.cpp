// The module `Add_strategy_Vantor`: importing it installs the Vantor strategy
// and its mode selector into the host's settings page, once per process.
#include "add_strategy/insertion.hpp"
#include "add_strategy/removal.hpp"
#include "add_strategy/texts.hpp"
#include "common/py/call.hpp"
#include "common/py/method.hpp"
#include "common/py/module_state.hpp"
#include "common/py/process_module.hpp"

namespace add_strategy {
namespace {

using py::as_method;
using py::with_keywords;

// Each doc opens with the function's text signature, which inspect.signature
// and help() read and __doc__ leaves out: a doc of a signature alone is None.
constexpr char add_code_after_line_doc[] =
    "add_code_after_line($module, /, file_path, code_to_add, target_line)\n--\n\n";

constexpr char add_code_after_two_lines_doc[] =
    "add_code_after_two_lines($module, /, file_path, code_to_add, target_line)\n--\n\n";

constexpr char add_code_after_three_lines_doc[] =
    "add_code_after_three_lines($module, /, file_path, code_to_add, target_line)\n--\n\n";

constexpr char delete_blocks_from_html_file_doc[] =
    "delete_blocks_from_html_file($module, /, file_path, start_markers)\n--\n\n"
    "\n"
    "    Removes all blocks of code in an HTML file starting with any marker in start_markers\n"
    "    until the corresponding closing tag.\n"
    "    \n"
    "    :param file_path: Path to the HTML file.\n"
    "    :param start_markers: List of start markers that signify the beginning of a block to "
    "remove.\n"
    "    ";

constexpr char delete_blocks_from_js_file_doc[] =
    "delete_blocks_from_js_file($module, /, file_path, start_markers)\n--\n\n"
    "\n"
    "    Removes all blocks of code in a file starting with any marker in start_markers until "
    "the next closing brace.\n"
    "    \n"
    "    :param file_path: Path to the JavaScript file.\n"
    "    :param start_markers: List of start markers that signify the beginning of a block to "
    "remove.\n"
    "    ";

// Added by the exec slot rather than through the module definition, so that a
// repeated import, which reuses the module, leaves rebound names alone.
PyMethodDef entry_points[] = {
    {"add_code_after_line", as_method(add_code_after_line), with_keywords, add_code_after_line_doc},
    {"add_code_after_two_lines", as_method(add_code_after_two_lines), with_keywords,
     add_code_after_two_lines_doc},
    {"add_code_after_three_lines", as_method(add_code_after_three_lines), with_keywords,
     add_code_after_three_lines_doc},
    {"delete_blocks_from_html_file", as_method(delete_blocks_from_html_file), with_keywords,
     delete_blocks_from_html_file_doc},
    {"delete_blocks_from_js_file", as_method(delete_blocks_from_js_file), with_keywords,
     delete_blocks_from_js_file_doc},
    {nullptr, nullptr, 0, nullptr},
};

py::process_module<py::module_state> installer_module(
    "Module 'Add_strategy_Vantor' has already been imported. Re-initialisation is not "
    "supported.");

// A frozen host unpacks its files into the folder named by sys._MEIPASS;
// otherwise they lie beside this module.
py::object host_folder(py::handle module, py::handle os, py::handle sys) {
    py::object os_path = py::getattr(os, "path");
    py::object own_file = py::call_method(os_path, "abspath", py::getattr(module, "__file__"));
    py::object beside_module = py::call_method(os_path, "dirname", own_file);
    PyObject* unpacked = PyObject_GetAttrString(sys.ptr(), "_MEIPASS");
    if (unpacked != nullptr) {
        return py::object::steal(unpacked);
    }
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) {
        py::throw_error();
    }
    PyErr_Clear();
    return beside_module;
}

py::object joined(py::handle os, py::handle folder, const char* name) {
    return py::call_method(py::getattr(os, "path"), "join", folder, py::str_from(name));
}

// Each insertion reports its own failure and the next one runs; one whose text
// already follows its anchor (an earlier run's) is skipped.
void install(py::handle file_path_html, py::handle file_path_js) {
    struct step {
        insertion kind;
        py::handle file_path;
        const char* code;
        const char* anchor;
    };
    const step steps[] = {
        {insertion::after_line, file_path_html, code1, strategy_entry_anchor},
        {insertion::after_two_lines, file_path_html, code2, number_input_anchor},
        {insertion::after_line, file_path_js, code3, toggle_call_anchor},
        {insertion::after_three_lines, file_path_js, code4, branch_reset_anchor},
    };
    for (const step& each : steps) {
        insert_code(each.kind, when_present::skip, each.file_path, py::str_from(each.code),
                    py::str_from(each.anchor));
    }
}

void initialise(py::handle module) {
    py::object os = py::import("os");
    py::object sys = py::import("sys");
    py::bind(module, "os", os);
    py::bind(module, "sys", sys);
    py::check(PyModule_AddFunctions(module.ptr(), entry_points));
    py::bind(module, "code1", py::str_from(code1));
    py::bind(module, "code2", py::str_from(code2));
    py::bind(module, "code3", py::str_from(code3));
    py::bind(module, "code4", py::str_from(code4));
    py::object base_path = host_folder(module, os, sys);
    py::bind(module, "base_path", base_path);
    py::object file_path_html = joined(os, base_path, "index.html");
    py::object file_path_js = joined(os, base_path, "scripts.js");
    py::bind(module, "file_path_html", file_path_html);
    py::bind(module, "file_path_js", file_path_js);
    install(file_path_html, file_path_js);
}

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "Add_strategy_Vantor",
    nullptr,
    0,
    nullptr,
    py::module_slots<installer_module, initialise>::table,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace add_strategy

PyMODINIT_FUNC PyInit_Add_strategy_Vantor() { return PyModuleDef_Init(&add_strategy::definition); }
