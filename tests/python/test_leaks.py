"""Nothing stays behind after a call: each operation of both modules, on its
ordinary path and its error paths, repeated a thousand times, keeps no block
of the interpreter's allocator. Under the sanitizer run, where every object
comes from malloc and the interpreter counts no block, LeakSanitizer looks
instead for memory that nothing points to any more, in a fresh interpreter
once the calls are made: the interpreter still holds all of its own memory
then, so what it finds is ours."""
import contextlib
import ctypes
import fractions
import io
import json
import os
import sys
import tempfile
import unittest
from unittest import mock

import support
import Vantor
from session_fixtures import Table, play

CALLS = 1000
BATCHES = 5


def raising(error, call):
    """`call`, which must raise `error`."""
    def checked():
        try:
            call()
        except error:
            return
        raise AssertionError(f"{error.__name__} not raised")
    return checked


def written(folder, name, content=None):
    path = os.path.join(folder, name)
    if content is not None:
        with open(path, "w") as file:
            file.write(content)
    return path


@contextlib.contextmanager
def strategy_cases(folder):
    """(what, call) for each path of each operation of Vantor, with the host
    and standard output they need in place."""
    form = written(folder, "form.txt", json.dumps({"mode": "fixed-low"}))
    empty = written(folder, "empty.txt", "")
    missing = written(folder, "missing.txt")
    candidates = support.RecordingHost()

    def optimal(units):
        candidates.answers["get_base_units"] = lambda *table: units
        try:
            Vantor.Vantor_Optimal_Base_Unit("c", "t", "EUR", 100, 0, 100, "u")
        finally:
            candidates.calls.clear()

    def failing_session():
        table = Table([0])
        table.answers["max_bets"] = lambda casino, table: ()
        play(table)

    cases = [
        ("read_data_from_file", lambda: Vantor.read_data_from_file(form)),
        ("read_data_from_file, empty", lambda: Vantor.read_data_from_file(empty)),
        ("read_data_from_file, missing",
         raising(FileNotFoundError, lambda: Vantor.read_data_from_file(missing))),
        ("process_data", lambda: Vantor.process_data({"vantor_mode": 1, "mode": "x"})),
        ("process_data, not a form", raising(TypeError, lambda: Vantor.process_data(5))),
        ("Vantor_Strategy", lambda: play(Table([0, 15, 3]), base_unit=0.5,
                                         initial_balance=100.25, goal=0.5, liveStats=True)),
        ("Vantor_Strategy, host fault", raising(IndexError, failing_session)),
        ("Vantor_Strategy, arguments",
         raising(TypeError, lambda: Vantor.Vantor_Strategy(1, 2, bogus=3))),
        ("Vantor_Simulator", lambda: Vantor.Vantor_Simulator(1, 1000, 20, 1000)),
        ("Vantor_Simulator, interpreter's numbers",
         lambda: Vantor.Vantor_Simulator(1, 100, 20, fractions.Fraction(10))),
        ("Vantor_Simulator, not a number",
         raising(TypeError, lambda: Vantor.Vantor_Simulator("1", 100, 20, 100))),
        ("Vantor_Percentage", lambda: Vantor.Vantor_Percentage(1, 100, 0, 100, "u", True)),
        ("Vantor_Percentage, arguments",
         raising(TypeError, lambda: Vantor.Vantor_Percentage(1, 2, 3, 4))),
        ("Vantor_Optimal_Base_Unit", lambda: optimal([1, 200])),
        ("Vantor_Optimal_Base_Unit, candidates not iterable",
         raising(TypeError, lambda: optimal(5))),
    ]
    with mock.patch.object(Vantor, "Rovanti", candidates), \
            contextlib.redirect_stdout(io.StringIO()):
        yield cases


@contextlib.contextmanager
def installer_cases(folder):
    """(what, call) for each path of each operation of Add_strategy_Vantor."""
    installer = support.import_installer()
    page = written(folder, "page.html")
    script = written(folder, "scripts.js")
    missing = written(folder, "missing.html")

    def rewritten(path, content, operation, *args):
        def call():
            with open(path, "w") as file:
                file.write(content)
            operation(path, *args)
        return call

    html = "<div id='x'>\n<p>\n</div>\nkey\na\nb\nc\n"
    cases = [
        ("add_code_after_line",
         rewritten(page, html, installer.add_code_after_line, "\nX\n", "key")),
        ("add_code_after_two_lines",
         rewritten(page, html, installer.add_code_after_two_lines, "\nX\n", "key")),
        ("add_code_after_three_lines",
         rewritten(page, html, installer.add_code_after_three_lines, "\nX\n", "key")),
        ("add_code_after_three_lines, too few lines",
         rewritten(page, "key\na\n", installer.add_code_after_three_lines, "X", "key")),
        ("add_code_after_line, no anchor",
         rewritten(page, html, installer.add_code_after_line, "X", "absent")),
        ("add_code_after_line, missing file",
         lambda: installer.add_code_after_line(missing, "X", "key")),
        ("delete_blocks_from_html_file",
         rewritten(page, html, installer.delete_blocks_from_html_file, ["id='x'"])),
        ("delete_blocks_from_js_file",
         rewritten(script, "f() {\n}\ng\n", installer.delete_blocks_from_js_file, ["f("])),
        ("delete_blocks_from_html_file, missing file", raising(
            FileNotFoundError, lambda: installer.delete_blocks_from_html_file(missing, []))),
        ("delete_blocks_from_js_file, marker not a str", raising(
            TypeError, rewritten(script, "f\n", installer.delete_blocks_from_js_file, [5]))),
    ]
    with contextlib.redirect_stdout(io.StringIO()):
        yield cases


def repeat(call):
    for _ in range(CALLS):
        call()


def under_leak_sanitizer():
    return "detect_leaks=1" in os.environ.get("ASAN_OPTIONS", "") and hasattr(
        ctypes.CDLL(None), "__lsan_do_recoverable_leak_check")


class BlocksTest(unittest.TestCase):
    def setUp(self):
        if sys.getallocatedblocks() == 0:
            self.skipTest("the interpreter allocates with malloc and counts no block")
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def assertKeepsNothing(self, cases):
        for what, call in cases:
            with self.subTest(what):
                # The interpreter's caches fill in the first batch and keep a
                # few blocks in any later one; a leak on the call's path keeps
                # one a call, in every batch.
                kept = support.blocks_kept(lambda: repeat(call), BATCHES)
                self.assertLessEqual(min(kept), CALLS // 20, kept)

    def test_strategy_module(self):
        with strategy_cases(self.folder.name) as cases:
            self.assertKeepsNothing(cases)

    def test_installer(self):
        with installer_cases(self.folder.name) as cases:
            self.assertKeepsNothing(cases)


@unittest.skipUnless(under_leak_sanitizer(), "LeakSanitizer is not running")
class LeakSanitizerTest(unittest.TestCase):
    def test_nothing_unreachable_after_every_operation(self):
        # In a fresh interpreter, with the check made at the top level: the
        # interpreter keeps the locals of running frames in memory of its own
        # mapping, which the sanitizer does not search.
        result = support.run_python("""
            import ctypes, gc, tempfile
            import test_leaks

            check = ctypes.CDLL(None).__lsan_do_recoverable_leak_check
            gc.collect()
            print("before:", check())
            with tempfile.TemporaryDirectory() as folder:
                for cases in [test_leaks.strategy_cases, test_leaks.installer_cases]:
                    with cases(folder) as calls:
                        for what, call in calls:
                            test_leaks.repeat(call)
            del cases, calls, what, call
            gc.collect()
            print("after:", check())
        """, cwd=support.HERE, timeout=600)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), ["before: 0", "after: 0"], result.stderr)


if __name__ == "__main__":
    unittest.main()
