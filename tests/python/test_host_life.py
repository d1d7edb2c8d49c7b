"""The modules in a desktop host's life: the window closed while another
thread is inside a call, and host code that calls back into a call without
end, on the small thread stacks hosts run."""
import concurrent.futures
import os
import unittest

import support

# A live table that never ends a session: every gate open, a result each spin.
ENDLESS_TABLE = """
import random, types
import Vantor

def answer(value):
    return lambda *args, **kwargs: value

table = types.SimpleNamespace(
    is_light=answer(False), bet_time_closed=answer(True), can_I_bet=answer(True),
    result_check=lambda casino, table, i: random.randint(0, 36),
    max_bets=answer((10**9,) * 7), optimize_bet_placement=answer("Old way"),
    find_best_combination=lambda casino, table, currency, amount, version: {amount: 1},
    format_time=answer("0 s"), get_base_units=answer([1, 0.5, 0.1]))
for name in ("mute", "speak_message", "click_on_number", "click_on_area", "double_bet",
             "save_data", "save_summary", "send_email", "click"):
    setattr(table, name, answer(None))
Vantor.Rovanti = table
"""

STRATEGY = ENDLESS_TABLE + """
def work():
    Vantor.Vantor_Strategy("Casino", "T1", "EUR", 1, 10**9, 10**9, 10**9, ["ftw"],
                           "me@example.org", "v2", False)
"""

# Each shape keeps its thread inside the module (or returning to it at once).
IN_FLIGHT = {
    "strategy": STRATEGY,
    "percentage": """
import Vantor
def work():
    while True:
        Vantor.Vantor_Percentage(0.05, 5000, 500, 5000, "u", True)
""",
    "percentage over a Python simulator": """
import Vantor
Vantor.Vantor_Simulator = lambda *args: "yes"
def work():
    while True:
        Vantor.Vantor_Percentage(1, 100, 10, 100, "u", True)
""",
    "simulator": """
import Vantor
def work():
    Vantor.Vantor_Simulator(0, 100, 10, 100)
""",
    "simulator through randint": """
import random, types
import Vantor
Vantor.random = types.SimpleNamespace(randint=lambda a, b: random.randint(a, b))
def work():
    Vantor.Vantor_Simulator(0, 100, 10, 100)
""",
    "optimal base unit": ENDLESS_TABLE + """
def work():
    while True:
        Vantor.Vantor_Optimal_Base_Unit("Casino", "T1", "EUR", 5000, 500, 5000, "u")
""",
    "installer": """
import os, tempfile
import support
Add_strategy_Vantor = support.import_installer()
folder = tempfile.mkdtemp()
page = os.path.join(folder, "index.html")
with open(page, "w") as file:
    file.write("anchor\\n" * 50)
def work():
    while True:
        Add_strategy_Vantor.add_code_after_line(page, "code\\n", "anchor")
        Add_strategy_Vantor.delete_blocks_from_js_file(page, ["code"])
""",
    "settings reader": """
import os, tempfile
import Vantor
folder = tempfile.mkdtemp()
form = os.path.join(folder, "form_data.txt")
with open(form, "w") as file:
    file.write('{"vantor_mode": "High"}')
def work():
    while True:
        Vantor.process_data(Vantor.read_data_from_file(form))
""",
}

EXIT_WHILE_IN_FLIGHT = """
import random, sys, threading, time
sys.path.insert(0, {tests!r})
{shape}
thread = threading.Thread(target=work, daemon=True)
thread.start()
time.sleep(random.uniform(0.002, 0.04))
print("exiting", file=sys.stderr)
"""

RUNS = 20


class ExitWithCallsInFlightTest(unittest.TestCase):
    def test_the_main_thread_ends_while_a_thread_is_inside_a_call(self):
        # The interpreter ends a daemon thread that asks for its lock once it
        # is finalizing, wherever that thread is in our code.
        tests = os.path.dirname(support.HERE) + "/python"
        runs = [(name, EXIT_WHILE_IN_FLIGHT.format(tests=tests, shape=shape))
                for name, shape in IN_FLIGHT.items() for _ in range(RUNS)]
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
            children = list(pool.map(lambda run: support.run_python(run[1]), runs))
        failures = {}
        for (name, _), child in zip(runs, children):
            # The offline evaluations print to stdout from their thread.
            if child.returncode != 0 or child.stderr != "exiting\n":
                failures.setdefault(name, []).append((child.returncode, child.stderr[-300:]))
        self.assertEqual({name: len(failed) for name, failed in failures.items()}, {}, failures)


RECURSION = {
    "percentage over a simulator that calls it": """
import Vantor
Vantor.Vantor_Simulator = lambda *args: Vantor.Vantor_Percentage(1, 100, 10, 100, "u", True)
def work():
    Vantor.Vantor_Percentage(1, 100, 10, 100, "u", True)
""",
    "simulator whose randint simulates": """
import types
import Vantor
Vantor.random = types.SimpleNamespace(
    randint=lambda a, b: Vantor.Vantor_Simulator(1, 100, 10, 100) and 5)
def work():
    Vantor.Vantor_Simulator(1, 100, 10, 100)
""",
    "optimal base unit over a host that asks again": ENDLESS_TABLE + """
table.get_base_units = lambda *args: Vantor.Vantor_Optimal_Base_Unit(
    "Casino", "T1", "EUR", 100, 10, 100, "u")
def work():
    table.get_base_units()
""",
    "strategy re-entered from a host call": STRATEGY + """
table.is_light = lambda *args: work()
""",
}

RECURSE_ON_A_SMALL_STACK = """
import io, sys, threading, contextlib
sys.path.insert(0, {tests!r})
{shape}
threading.stack_size({stack})
outcome = []
def run():
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            work()
    except RecursionError:
        outcome.append("RecursionError")
    except BaseException as error:
        outcome.append(repr(error))
thread = threading.Thread(target=run)
thread.start()
thread.join()
print(*outcome)
"""


class RecursionTest(unittest.TestCase):
    def test_a_runaway_recursion_through_the_module_raises_recursion_error(self):
        tests = os.path.dirname(support.HERE) + "/python"
        for stack in (512 * 1024, 1024 * 1024, 1954 * 1024):
            for name, shape in RECURSION.items():
                with self.subTest(shape=name, stack=stack):
                    child = support.run_python(RECURSE_ON_A_SMALL_STACK.format(
                        tests=tests, shape=shape, stack=stack))
                    self.assertEqual((child.returncode, child.stdout), (0, "RecursionError\n"),
                                     child.stderr[-500:])


if __name__ == "__main__":
    unittest.main()
