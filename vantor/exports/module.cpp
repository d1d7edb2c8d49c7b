// The module `Vantor`: binds the host and standard modules, then the six
// entry points with their docs, in the order the host relies on.
#include "common/py/call.hpp"
#include "common/py/method.hpp"
#include "common/py/module_state.hpp"
#include "common/py/process_module.hpp"
#include "vantor/exports/offline_entry_points.hpp"

namespace vantor::exports {
namespace {

using py::as_method;
using py::with_keywords;

// Each doc opens with the function's text signature, which inspect.signature
// and help() read and __doc__ leaves out: a doc of a signature alone is None.
constexpr char read_data_from_file_doc[] = "read_data_from_file($module, file_path, /)\n--\n\n";

constexpr char process_data_doc[] =
    "process_data($module, data, /)\n--\n\n"
    "\n"
    "    Parse HTML form data for Vantor strategy.\n"
    "\n"
    "    Accepted keys (aliases):\n"
    "      - 'vantor_mode', 'mode', 'selection', 'strategy'\n"
    "        → 'ftw' | 'fixed-high' | 'fixed-low'  (default: 'ftw')\n"
    "    Returns:\n"
    "      mode:str\n"
    "    ";

constexpr char vantor_strategy_doc[] =
    "Vantor_Strategy($module, /, casino, table, currency, base_unit, initial_balance, goal, "
    "max_loss, number, to_addr, version, liveStats)\n--\n\n"
    "\n"
    "    Vantor — European roulette\n"
    "\n"
    "    Ladder (1 unit per attempt, scaled by level_mult: 1→5→25→… after each full-ladder fail):\n"
    "      1) Even (High/Low) — 1 try.  (FTW or Fixed High/Low)\n"
    "      2) Dozen (respect HL window) — 1 try.\n"
    "      3) Sixline in that dozen — up to 3 tries.\n"
    "      4) Corner in that sixline — up to 3 tries. Avoid numbers already hit during this ladder if possible.\n"
    "      5) Street (one of the two in the sixline) — up to 3 tries. Avoid numbers already hit during this ladder if possible.\n"
    "      6) Split in that street — up to 7 tries. Avoid numbers already hit during this ladder if possible.\n"
    "      7) Single from last split — up to 18 tries.\n"
    "\n"
    "    On ANY win → reset to Step 1.  \n"
    "    After a FULL 36-loss ladder → level_mult *= 5 and restart Step 1.  \n"
    "    Recovery: on any win where balance >= last_peak → set level_mult = 1 and reset to Step 1.\n"
    "\n"
    "    number:\n"
    "      ['ftw']          → follow the last non-zero High/Low\n"
    "      ['fixed-high']   → always High\n"
    "      ['fixed-low']    → always Low\n"
    "      0                → read APPDATA form via process_data(data)\n"
    "    ";

constexpr char vantor_simulator_doc[] =
    "Vantor_Simulator($module, /, base_unit, initial_balance, goal, max_loss)\n--\n\n";

constexpr char vantor_percentage_doc[] =
    "Vantor_Percentage($module, /, base_unit, initial_balance, goal, max_loss, username, "
    "already_checked=False)\n--\n\n";

constexpr char vantor_optimal_base_unit_doc[] =
    "Vantor_Optimal_Base_Unit($module, /, casino, table, currency, initial_balance, goal, "
    "max_loss, username)\n--\n\n";

// Added by the exec slot rather than through the module definition, so that a
// repeated import, which reuses the module, leaves rebound names alone.
PyMethodDef entry_points[] = {
    {"read_data_from_file", read_data_from_file, METH_O, read_data_from_file_doc},
    {"process_data", process_data, METH_O, process_data_doc},
    {"Vantor_Strategy", as_method(vantor_strategy), with_keywords, vantor_strategy_doc},
    {"Vantor_Simulator", as_method(vantor_simulator), with_keywords, vantor_simulator_doc},
    {"Vantor_Percentage", as_method(vantor_percentage), with_keywords, vantor_percentage_doc},
    {"Vantor_Optimal_Base_Unit", as_method(vantor_optimal_base_unit), with_keywords,
     vantor_optimal_base_unit_doc},
    {nullptr, nullptr, 0, nullptr},
};

// The module's state: what every module of ours keeps, and what the offline
// evaluation keeps for the life of the interpreter.
struct vantor_state : py::module_state {
    explicit vantor_state(py::handle module) : py::module_state(module), evaluation(module) {}

    offline::evaluation_state evaluation;
};

py::process_module<vantor_state> vantor_module(
    "Module 'Vantor' has already been imported. Re-initialisation is not supported.");

void initialise(py::handle module) {
    py::bind(module, "Rovanti", py::import("Rovanti"));
    for (const char* standard : {"time", "random", "os", "json"}) {
        py::bind(module, standard, py::import(standard));
    }
    py::bind(module, "datetime", py::getattr(py::import("datetime"), "datetime"));
    py::bind(module, "Dore_Reror", py::import("Dore_Reror"));
    py::check(PyModule_AddFunctions(module.ptr(), entry_points));
}

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "Vantor",
    nullptr,
    0,
    nullptr,
    py::module_slots<vantor_module, initialise>::table,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

offline::evaluation_state& evaluation_state() { return vantor_module.state().evaluation; }

}  // namespace vantor::exports

PyMODINIT_FUNC PyInit_Vantor() { return PyModuleDef_Init(&vantor::exports::definition); }
