"""Checks the two Vantor modules of this folder on this interpreter.

Run it from the unpacked release folder with the CPython 3.12 that is to load
the modules (the host's own, where it has one):

    python vantor_check.py

It imports both modules from this folder and checks the files against
SHA256SUMS, the interpreter's version and bitness, seeded offline results and
generator states against the values the release build computed, a short live
session at a scripted table, and the installer on a temporary copy of a
settings page, each in an interpreter of its own, so that a module that
crashes one fails that check alone. It prints one line per check and a
verdict, and exits with 0 when every check passed and 1 otherwise. It changes
nothing outside a temporary folder, and needs nothing but the standard
library.
"""
import contextlib
import datetime
import hashlib
import importlib.machinery
import importlib.util
import io
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import types
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))

BASE_UNITS = [0.1, 0.2, 0.5, 1]

# (name, seed, function, arguments, calls): each case seeds the shared
# generator, or a generator of its own that takes the place of the module's
# `random` when `own generator` is in the name, and makes the calls in a row.
OFFLINE_CASES = [
    ("simulator on ints", 1, "Vantor_Simulator", (1, 100, 20, 100), 300),
    ("simulator on floats", 2, "Vantor_Simulator", (0.1, 50.0, 5.5, 50.0), 300),
    ("simulator on fractions", 3, "Vantor_Simulator",
     (Fraction(1, 2), 100, Fraction(21, 2), 100), 50),
    ("simulator on its own generator", 4, "Vantor_Simulator", (1, 100, 20, 100), 100),
    ("percentage on ints", 5, "Vantor_Percentage", (1, 100, 10, 100, "user"), 1),
    ("percentage on floats", 6, "Vantor_Percentage", (0.1, 50, 5, 50, "user", True), 1),
    ("optimal base unit", 7, "Vantor_Optimal_Base_Unit",
     ("casino", "table", "EUR", 20, 2, 20, "user"), 1),
]

# A settings page and script that hold the installer's four anchor lines and
# the lines that close what follows them.
PAGE = """<select id="option_menu_strategy" name="strategy">
                                            <option value="Quillamere">Quillamere</option> 
</select>
<div id="marivel_center_container">
                                        <input type="number" id="marivel_center_input" name="marivel_center" placeholder="Your lucky number" min="1" max="36">
</div>
"""
SCRIPT = """function toggleFennowayOptions() {
    var strategyDropdown = document.getElementById('option_menu_strategy');
    var orbiselInput = document.getElementById('marivel_center_input');
    strategyDropdown.addEventListener('change', function () {
        if (this.value === 'Fennoway') {
            orbiselInput.setAttribute('required', 'required');
        } else {
            orbiselInput.value = "";
        }
    });
}
toggleFennowayOptions();
"""

# The scripted table: 13 results before the session (none from 25 up), then
# the spins: two zeros, then 27. At the mode fixed-high the ladder stakes one
# unit on High, then on the third dozen (its sixlines waited longest), then on
# the sixline 25-30, which wins 6 units: from 100 to 99, 98 and 103, the goal.
HISTORY = [1, 2, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23]
SPINS = [0, 0, 27]
SESSION = ("casino", "table", "EUR", 1, 100, 3, 50, ["fixed-high"], "user@example.invalid",
           "v1", True)
EXPECTED_SESSION = [
    ("LiveGraph", ("Live Stats", "Vantor", "assets/Rovanti_logo.ico", 100)),
    ("update_graph", ("Vantor", [0], [100], 0)),
    ("keep_alive", ()),
    ("update_graph", ("Vantor", [0], [100], 1)),
    ("keep_alive", ()),
    ("click_at_base_unit", ("casino", "table", "EUR", 1, 100, 100, "v1")),
    ("click_on_second_half", ("casino", "table")),
    ("update_graph", ("Vantor", [0, 1], [100, 99], 1)),
    ("keep_alive", ()),
    ("click_at_base_unit", ("casino", "table", "EUR", 1, 99, 100, "v1")),
    ("click_on_twelve", ("casino", "table", 3)),
    ("update_graph", ("Vantor", [0, 1, 2], [100, 99, 98], 1)),
    ("keep_alive", ()),
    ("click_at_base_unit", ("casino", "table", "EUR", 1, 98, 100, "v1")),
    ("click_on_six", ("casino", "table", 9)),
    ("update_graph", ("Vantor", [0, 1, 2, 3], [100, 99, 98, 103], 0)),
    ("keep_alive", ()),
    ("save_balance", ([0, 1, 2, 3],)),
    ("save_balance", ([100, 99, 98, 103],)),
    ("save_data", (["<date>", "casino", "Vantor", 1, 100, 3, 103, "Won", "<time>"],)),
    ("send_email", ("casino", "table", "user@example.invalid", "Won", "EUR", 1, 100, 103, 3,
                    "<time>", "Vantor")),
    ("run", ()),
]
# The calls the comparison leaves out: gates, reads, limits and chip plans.
UNCOMPARED = {"is_light", "bet_time_closed", "can_I_bet", "result_check", "max_bets",
              "optimize_bet_placement", "find_best_combination", "format_time"}


def state_digest(generator):
    """A short, exact fingerprint of a generator's state."""
    return hashlib.sha256(repr(generator.getstate()).encode()).hexdigest()[:16]


class ScriptedTable:
    """The host's modules for the check: a table that plays HISTORY and SPINS
    and records every call, and the base units of the offline case."""

    def __init__(self):
        self.calls = []
        self.results = [HISTORY[-i] for i in range(13, 0, -1)] + [HISTORY[-1]] + SPINS
        self.rovanti = types.ModuleType("Rovanti")
        answers = {
            "is_light": False, "bet_time_closed": True, "can_I_bet": True,
            "max_bets": [1000] * 7, "optimize_bet_placement": "Old way",
            "get_base_units": list(BASE_UNITS), "format_time": "<time>",
        }
        for name in ["is_light", "bet_time_closed", "can_I_bet", "max_bets",
                     "optimize_bet_placement", "get_base_units", "format_time", "mute",
                     "speak_message", "click_at_base_unit", "click_at_double",
                     "click_on_first_half", "click_on_second_half", "click_on_twelve",
                     "click_on_six", "click_on_triple", "click_on_number", "click_on_square",
                     "click_on_cheval", "save_balance", "save_data", "send_email"]:
            setattr(self.rovanti, name, self.recorder(name, answers.get(name)))
        self.rovanti.result_check = self.recorder("result_check", self.next_result)
        self.rovanti.find_best_combination = self.recorder(
            "find_best_combination", lambda *args: {args[3]: 1})
        self.dore_reror = types.ModuleType("Dore_Reror")
        self.dore_reror.LiveGraph = self.graph

    def recorder(self, name, answer):
        def operation(*args, **kwargs):
            if len(self.calls) > 500:
                raise RuntimeError("the session went on past the scripted spins")
            self.calls.append((name, copied(args), kwargs))
            return answer(*args) if callable(answer) else answer
        return operation

    def next_result(self, casino, table, position):
        if not self.results:
            raise RuntimeError("the session read more results than the table has")
        return self.results.pop(0)

    def graph(self, *args):
        self.calls.append(("LiveGraph", copied(args), {}))
        window = types.SimpleNamespace()
        for name in ["update_graph", "keep_alive", "run"]:
            setattr(window, name, self.recorder(name, None))
        return window


def copied(args):
    return tuple(list(arg) if isinstance(arg, list) else arg for arg in args)


def comparable(results):
    """Results as the build wrote them: a run's answers as one letter each."""
    letters = {"yes": "y", "no": "n", None: "-"}
    if all(isinstance(result, str) or result is None for result in results):
        return "".join(letters.get(result, "?") for result in results)
    return [list(result) if isinstance(result, tuple) else result for result in results]


def offline_outcome(vantor, name, seed, function, arguments, calls):
    """(results, printed text, generator state) of one case."""
    generator = random.Random(seed) if "own generator" in name else random
    if generator is random:
        random.seed(seed)
    saved, vantor.random = vantor.random, generator
    printed = io.StringIO()
    try:
        with contextlib.redirect_stdout(printed):
            results = [getattr(vantor, function)(*arguments) for _ in range(calls)]
    finally:
        vantor.random = saved
    return comparable(results), printed.getvalue(), state_digest(generator)


def check_files(table):
    sums = os.path.join(HERE, "SHA256SUMS")
    with open(sums, encoding="utf-8") as file:
        listed = [line.rstrip("\n").split("  ", 1) for line in file if line.strip()]
    wrong = []
    for digest, name in listed:
        with open(os.path.join(HERE, name), "rb") as file:
            if hashlib.sha256(file.read()).hexdigest() != digest:
                wrong.append(name)
    if wrong:
        return False, "SHA256SUMS does not match " + ", ".join(wrong)
    return True, f"{len(listed)} files match SHA256SUMS"


def check_interpreter(table):
    bits = struct.calcsize("P") * 8
    found = (f"{sys.implementation.name} {sys.version.split()[0]}, {bits}-bit, "
             f"{sys.platform}")
    wanted_platform = "win32" if EXPECTED["tag"].endswith("win_amd64") else "linux"
    if sys.implementation.name != "cpython" or sys.version_info[:2] != (3, 12):
        return False, found + ": the modules are for CPython 3.12"
    if bits != 64 or sys.maxsize != 2**63 - 1:
        return False, found + ": the modules are for a 64-bit interpreter"
    if sys.platform != wanted_platform:
        return False, found + f": the modules are for {wanted_platform}"
    return True, found


def import_from_here(name):
    """The module `name`, loaded from this folder and from nowhere else."""
    spec = importlib.machinery.PathFinder.find_spec(name, [HERE])
    if spec is None or not isinstance(spec.loader, importlib.machinery.ExtensionFileLoader):
        raise ImportError(f"no extension module {name} for this interpreter in {HERE}")
    module = importlib.util.module_from_spec(spec)
    sys.modules[name] = module
    spec.loader.exec_module(module)
    return module


def check_import(table):
    vantor = import_from_here("Vantor")
    return True, os.path.basename(vantor.__file__)


def differences(got, want):
    """What differs between two (results, printed text, generator state)."""
    (results, printed, state), (wanted_results, wanted_printed, wanted_state) = got, want
    found = []
    if len(results) == 1 and results != wanted_results:
        found.append(f"{results[0]!r} where the build had {wanted_results[0]!r}")
    elif results != wanted_results:
        first = next((i for i, (have, wanted) in enumerate(zip(results, wanted_results))
                      if have != wanted), min(len(results), len(wanted_results)))
        found.append(f"results differ from call {first + 1} of {len(wanted_results)}")
    if printed != wanted_printed:
        found.append(f"printed {printed!r}")
    if state != wanted_state:
        found.append("generator state differs")
    return found


def check_offline(table):
    vantor = import_from_here("Vantor")
    wrong = []
    for case in OFFLINE_CASES:
        found = differences(offline_outcome(vantor, *case), EXPECTED["offline"][case[0]])
        if found:
            wrong.append(f"{case[0]} ({', '.join(found)})")
    if wrong:
        return False, f"{len(wrong)} of {len(OFFLINE_CASES)} cases differ: " + "; ".join(wrong)
    return True, f"{len(OFFLINE_CASES)} seeded cases give the build's results and states"


def check_session(table):
    vantor = import_from_here("Vantor")
    vantor.Vantor_Strategy(*SESSION)
    calls = [(name, args, kwargs) for name, args, kwargs in table.calls
             if name not in UNCOMPARED]
    got = []
    for name, args, kwargs in calls:
        if name == "save_data" and args and isinstance(args[0], list) and args[0]:
            date = args[0][0]
            args = (["<date>"] + args[0][1:],) + args[1:]
            if date != datetime.date.today().strftime("%d/%m/%Y"):
                return False, f"the summary's date is {date!r}"
        if name == "send_email" and set(kwargs) != {"from_addr"}:
            return False, f"send_email had the keywords {sorted(kwargs)}"
        got.append((name, args))
    if got != EXPECTED_SESSION:
        for index, (have, want) in enumerate(zip(got + [None] * 20, EXPECTED_SESSION)):
            if have != want:
                return False, f"call {index + 1} was {have!r:.120}, expected {want!r:.120}"
        return False, f"{len(got) - len(EXPECTED_SESSION)} calls more than expected"
    return True, "3 stakes (High, dozen 3, sixline 25-30), balance 100 to 103, reported as Won"


def write_page(folder):
    """The check's settings page and its script, written into `folder` for the installer."""
    for name, text in [("index.html", PAGE), ("scripts.js", SCRIPT)]:
        with open(os.path.join(folder, name), "w") as file:
            file.write(text)


def check_installer(table):
    with tempfile.TemporaryDirectory() as folder:
        write_page(folder)
        sys._MEIPASS = folder
        printed = io.StringIO()
        try:
            with contextlib.redirect_stdout(printed):
                import_from_here("Add_strategy_Vantor")
        finally:
            del sys._MEIPASS
        if printed.getvalue():
            return False, "it printed " + repr(printed.getvalue())
        for name, key in [("index.html", "installed page"), ("scripts.js", "installed script")]:
            with open(os.path.join(folder, name)) as file:
                if file.read() != EXPECTED[key]:
                    return False, f"{name} differs from the build's installed copy"
    return True, "the Vantor entry, mode selector and toggler landed as in the build"


CHECKS = {
    "files": check_files,
    "interpreter": check_interpreter,
    "import": check_import,
    "offline": check_offline,
    "live session": check_session,
    "installer": check_installer,
}


def run_check(name):
    """Runs one check in this process and prints its result line."""
    table = ScriptedTable()
    sys.modules["Rovanti"] = table.rovanti
    sys.modules["Dore_Reror"] = table.dore_reror
    try:
        passed, detail = CHECKS[name](table)
    except Exception as error:
        passed, detail = False, f"{type(error).__name__}: {error}"
    print(("PASS " if passed else "FAIL ") + detail)


def result_of(name):
    """(passed, detail) of one check, run in an interpreter of its own, so
    that a module that crashes or hangs it fails that check alone."""
    try:
        child = subprocess.run([sys.executable, "-I", "-X", "utf8", os.path.abspath(__file__),
                                name], capture_output=True, encoding="utf-8",
                               errors="replace", timeout=600)
    except subprocess.TimeoutExpired:
        return False, "no answer within 10 minutes"
    line = child.stdout.strip().splitlines()[-1:] or [""]
    if child.returncode != 0 or not line[0].startswith(("PASS ", "FAIL ")):
        status = (signal.Signals(-child.returncode).name if child.returncode < 0
                  else f"exit status {child.returncode:#x}")
        return False, f"the interpreter stopped with {status}"
    return line[0].startswith("PASS "), line[0][5:]


def main():
    sys.stdout.reconfigure(errors="backslashreplace")
    print(f"Vantor {EXPECTED['version']} ({EXPECTED['tag']}), checked in {HERE}")
    print(f"against values computed by {EXPECTED['computed by']}")
    failed = []
    for name in CHECKS:
        passed, detail = result_of(name)
        print(f"{'PASS' if passed else 'FAIL'}  {name}: {detail}")
        if not passed:
            failed.append(name)
    if failed:
        print(f"Verdict: NOT USABLE here, {len(failed)} of {len(CHECKS)} checks failed "
              f"({', '.join(failed)}).")
        return 1
    print(f"Verdict: OK, all {len(CHECKS)} checks passed: the modules work on this interpreter.")
    return 0


# What the release build computed with its own CPython 3.12 (filled in by the
# build; this copy in the sources has none).
EXPECTED = None

if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] in CHECKS:
        run_check(sys.argv[1])
    else:
        sys.exit(main())
