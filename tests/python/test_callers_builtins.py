"""A host that calls the modules from exec() with builtins of its own: the
modules keep to the interpreter's builtins, as a Python module's own
functions do, whoever calls them."""
import builtins
import contextlib
import fractions
import io
import json
import os
import sys
import tempfile
import types
import unittest
from unittest import mock

import support
import Vantor
from session_fixtures import Table, outcome, play, stakes


def refuse(*args, **kwargs):
    raise AssertionError("a builtin of the caller was used")


OURS = ["print", "round", "open", "max", "range", "__import__"]
CALLERS_BUILTINS = {
    "no builtins at all": {},
    "builtins of the caller's own": {name: refuse for name in OURS},
}


def call_from_exec(callers_builtins):
    """A caller(function, *args) that makes the call from code run by exec()
    with `callers_builtins` as its __builtins__."""
    def caller(function, *args):
        namespace = {"__builtins__": callers_builtins, "function": function, "args": args}
        exec("result = function(*args)", namespace)
        return namespace["result"]
    return caller


class CallersBuiltinsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_offline_evaluation(self):
        for name, callers_builtins in CALLERS_BUILTINS.items():
            with self.subTest(name):
                call = call_from_exec(callers_builtins)
                host = support.RecordingHost(get_base_units=[[1]])
                printed = io.StringIO()
                with contextlib.redirect_stdout(printed), \
                        mock.patch.object(Vantor, "Rovanti", host):
                    # print; round on the interpreter's numbers for Fractions; max.
                    self.assertEqual(call(Vantor.Vantor_Percentage, 1, 100, 0, 100, "user"), 100.0)
                    self.assertEqual(call(Vantor.Vantor_Simulator,
                                          *map(fractions.Fraction, [1, 100, 0, 100])), "yes")
                    base_unit, _ = call(Vantor.Vantor_Optimal_Base_Unit, "casino", "table", "EUR",
                                        100, 10, 100, "user")
                self.assertEqual(base_unit, 1)
                self.assertEqual(printed.getvalue(), (
                    "Please wait while calculating the probability ...\n"
                    "Please wait while calculating the optimal base unit ...\n"))

    def test_settings_form(self):
        path = os.path.join(self.folder.name, "form_data.txt")
        with open(path, "w") as file:
            json.dump({"vantor_mode": "fixed-low"}, file)
        for name, callers_builtins in CALLERS_BUILTINS.items():
            with self.subTest(name):
                self.assertEqual(call_from_exec(callers_builtins)(Vantor.read_data_from_file, path),
                                 {"vantor_mode": "fixed-low"})

    def test_live_session(self):
        # round, and range for the Old way's clicks. The report's date comes
        # from CPython's own datetime.strftime, which imports `time` through
        # the calling frame's __import__: the caller keeps the standard one.
        for name, callers_builtins in CALLERS_BUILTINS.items():
            with self.subTest(name):
                call = call_from_exec(dict(callers_builtins, __import__=builtins.__import__))
                trace = play(Table([0, 15]), caller=call, goal=1, number=["fixed-high"])
                self.assertEqual(stakes(trace), [1, 1])
                self.assertEqual(outcome(trace), "Won")

    def test_installer(self):
        installer = support.import_installer()
        path = os.path.join(self.folder.name, "page.html")
        missing = os.path.join(self.folder.name, "missing.html")
        for name, callers_builtins in CALLERS_BUILTINS.items():
            with self.subTest(name):
                call = call_from_exec(callers_builtins)
                with open(path, "w") as file:
                    file.write("key\n")
                printed = io.StringIO()
                with contextlib.redirect_stdout(printed):
                    # open, the imports of os and tempfile, and print.
                    call(installer.add_code_after_line, path, "\nX\n", "key")
                    call(installer.add_code_after_line, missing, "X", "key")
                with open(path) as file:
                    self.assertEqual(file.read(), "key\nX\n")
                self.assertEqual(printed.getvalue(), "An error occurred: [Errno 2] No such file "
                                                     f"or directory: {missing!r}\n")


@contextlib.contextmanager
def builtins_module(kind):
    """sys.modules["builtins"] removed, or replaced by an empty module, as a
    host's sandbox may leave it for the length of a call."""
    saved = sys.modules["builtins"]
    if kind == "removed":
        del sys.modules["builtins"]
    else:
        sys.modules["builtins"] = types.ModuleType("builtins")
    try:
        yield
    finally:
        sys.modules["builtins"] = saved


class BuiltinsModuleTest(unittest.TestCase):
    # The builtins are the module's own, taken when it was imported: what
    # sys.modules holds at the moment of a call does not matter, as it does
    # not for a Python module's functions.
    def test_calls_while_sys_modules_has_no_builtins(self):
        installer = support.import_installer()
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        page = os.path.join(folder.name, "page.html")
        form = os.path.join(folder.name, "form_data.txt")
        with open(form, "w") as file:
            json.dump({"vantor_mode": "fixed-low"}, file)
        host = support.RecordingHost(get_base_units=lambda *table: [1])
        for kind in ("removed", "replaced"):
            with self.subTest(kind), open(page, "w") as file:
                file.write("key\n")
            with self.subTest(kind), mock.patch.object(Vantor, "Rovanti", host):
                printed = io.StringIO()
                with contextlib.redirect_stdout(printed), builtins_module(kind):
                    base_unit, _ = Vantor.Vantor_Optimal_Base_Unit("casino", "table", "EUR",
                                                                   100, 10, 100, "user")
                    form_data = Vantor.read_data_from_file(form)
                    installer.add_code_after_line(page, "\nX\n", "key")
                    trace = play(Table([0, 15]), goal=1, number=["fixed-high"])
                self.assertEqual((base_unit, form_data), (1, {"vantor_mode": "fixed-low"}))
                self.assertEqual(outcome(trace), "Won")
                with open(page) as file:
                    self.assertEqual(file.read(), "key\nX\n")
                self.assertEqual(printed.getvalue().splitlines()[0],
                                 "Please wait while calculating the optimal base unit ...")

    def test_a_replaced_builtin_is_seen(self):
        rounded = []

        def recording_round(number, digits=None):
            rounded.append(number)
            return builtins_round(number, digits)

        builtins_round = builtins.round
        with mock.patch.object(builtins, "round", recording_round):
            trace = play(Table([0, 15]), goal=1, number=["fixed-high"])
        self.assertEqual(outcome(trace), "Won")
        self.assertTrue(rounded)


if __name__ == "__main__":
    unittest.main()
