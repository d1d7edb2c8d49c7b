// The exported live strategy: its arguments and its doc string.
#include "common/py/arguments.hpp"
#include "common/py/boundary.hpp"
#include "vantor/exports/entry_points.hpp"
#include "vantor/session/driver.hpp"

namespace vantor::exports {
namespace {

constexpr py::signature<11> parameters{
    "Vantor_Strategy",
    {"casino", "table", "currency", "base_unit", "initial_balance", "goal", "max_loss", "number",
     "to_addr", "version", "liveStats"},
    11};

}  // namespace

PyObject* vantor_strategy(PyObject* module, PyObject* args, PyObject* kwargs) {
    return py::guarded([&] {
        const auto values = py::parse(parameters, args, kwargs);
        const session::arguments given{values[0], values[1], values[2], values[3],
                                       values[4], values[5], values[6], values[7],
                                       values[8], values[9], values[10]};
        session::run(module, given);
        return py::none();
    });
}

const char vantor_strategy_doc[] =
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

}  // namespace vantor::exports
