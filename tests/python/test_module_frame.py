"""Import-time behaviour of Vantor, its namespace and its argument rules."""
import importlib
import json
import sys
import unittest

import support
import Vantor

OPERATIONS = ["read_data_from_file", "process_data", "Vantor_Strategy", "Vantor_Simulator",
              "Vantor_Percentage", "Vantor_Optimal_Base_Unit"]


class NamespaceTest(unittest.TestCase):
    def test_names_are_bound_in_order(self):
        public = [name for name in vars(Vantor) if not name.startswith("__")]
        self.assertEqual(public, ["Rovanti", "time", "random", "os", "json", "datetime",
                                  "Dore_Reror"] + OPERATIONS)

    def test_bindings(self):
        import datetime, os, random, time
        import Dore_Reror, Rovanti
        self.assertIs(Vantor.Rovanti, Rovanti)
        self.assertIs(Vantor.Dore_Reror, Dore_Reror)
        self.assertIs(Vantor.time, time)
        self.assertIs(Vantor.random, random)
        self.assertIs(Vantor.os, os)
        self.assertIs(Vantor.json, json)
        self.assertIs(Vantor.datetime, datetime.datetime)

    def test_operations_are_named_functions_of_the_module(self):
        for name in OPERATIONS:
            with self.subTest(name):
                function = getattr(Vantor, name)
                self.assertEqual(function.__name__, name)
                self.assertEqual(function.__module__, "Vantor")

    def test_docstrings(self):
        self.assertEqual(Vantor.process_data.__doc__, (
            "\n    Parse HTML form data for Vantor strategy.\n\n    Accepted keys (aliases):\n"
            "      - 'vantor_mode', 'mode', 'selection', 'strategy'\n"
            "        \u2192 'ftw' | 'fixed-high' | 'fixed-low'  (default: 'ftw')\n"
            "    Returns:\n      mode:str\n    "))
        strategy_doc = Vantor.Vantor_Strategy.__doc__
        self.assertTrue(strategy_doc.startswith("\n    Vantor \u2014 European roulette\n\n    Ladder"))
        self.assertTrue(strategy_doc.endswith(
            "      0                \u2192 read APPDATA form via process_data(data)\n    "))
        self.assertIn("    On ANY win \u2192 reset to Step 1.  \n", strategy_doc)
        self.assertIn("      7) Single from last split \u2014 up to 18 tries.\n\n", strategy_doc)
        for name in ["read_data_from_file", "Vantor_Simulator", "Vantor_Percentage",
                     "Vantor_Optimal_Base_Unit"]:
            with self.subTest(name):
                self.assertIsNone(getattr(Vantor, name).__doc__)

    def test_repeated_import_returns_the_loaded_module(self):
        saved = sys.modules.pop("Vantor")
        try:
            self.assertIs(importlib.import_module("Vantor"), saved)
        finally:
            sys.modules["Vantor"] = saved


class ArgumentRulesTest(unittest.TestCase):
    def test_argument_errors(self):
        V = Vantor
        cases = [
            (lambda: V.Vantor_Simulator(1, 100, goal=5),
             "Vantor_Simulator() takes exactly 4 positional arguments (3 given)"),
            (lambda: V.Vantor_Simulator(),
             "Vantor_Simulator() takes exactly 4 positional arguments (0 given)"),
            (lambda: V.Vantor_Simulator(1, 2, 3, 4, 5),
             "Vantor_Simulator() takes exactly 4 positional arguments (5 given)"),
            (lambda: V.Vantor_Simulator(1, 2, goal=3, max_loss=4, extra=5),
             "Vantor_Simulator() got an unexpected keyword argument 'extra'"),
            (lambda: V.Vantor_Simulator(1, 2, 3, 4, base_unit=1),
             "Vantor_Simulator() got multiple values for keyword argument 'base_unit'"),
            (lambda: V.Vantor_Simulator(1, 2, 3, 4, **{1: 2}),
             "Vantor_Simulator() keywords must be strings"),
            # A missing parameter is reported before a stray keyword.
            (lambda: V.Vantor_Simulator(1, 2, 3, bogus=1),
             "Vantor_Simulator() takes exactly 4 positional arguments (3 given)"),
            (lambda: V.Vantor_Percentage(1, 100, 50, 100),
             "Vantor_Percentage() takes at least 5 positional arguments (4 given)"),
            (lambda: V.Vantor_Percentage(1, 100, 50, 100, "u", True, 7),
             "Vantor_Percentage() takes at most 6 positional arguments (7 given)"),
            (lambda: V.Vantor_Percentage(1, 100, max_loss=100, username="u"),
             "Vantor_Percentage() takes at least 5 positional arguments (2 given)"),
            (lambda: V.Vantor_Optimal_Base_Unit(1, 2, 3, 4, 5, 6),
             "Vantor_Optimal_Base_Unit() takes exactly 7 positional arguments (6 given)"),
            (lambda: V.Vantor_Strategy(*range(10), bogus=1),
             "Vantor_Strategy() takes exactly 11 positional arguments (10 given)"),
            (lambda: V.Vantor_Strategy(*range(11), liveStats=1),
             "Vantor_Strategy() got multiple values for keyword argument 'liveStats'"),
        ]
        support.assert_type_errors(self, cases)

    def test_single_argument_operations_refuse_keywords_and_other_counts(self):
        for call in [lambda: Vantor.process_data(data={}), lambda: Vantor.read_data_from_file(),
                     lambda: Vantor.read_data_from_file("a", "b"),
                     lambda: Vantor.read_data_from_file(file_path="x")]:
            with self.subTest():
                self.assertRaises(TypeError, call)

    def test_keyword_names_with_hostile_equality_propagate(self):
        class Key(str):
            def __eq__(self, other):
                raise ZeroDivisionError

            __hash__ = str.__hash__

        with self.assertRaises(ZeroDivisionError):
            Vantor.Vantor_Simulator(1, 2, 3, **{Key("max_loss"): 4})


class ImportTest(unittest.TestCase):
    def test_second_interpreter_is_refused(self):
        for isolated in (True, False):
            with self.subTest(isolated=isolated):
                result = support.run_python(f"""
                    import sys, _xxsubinterpreters as interpreters
                    import Vantor
                    interp = interpreters.create(isolated={isolated})
                    try:
                        interpreters.run_string(interp, "import sys; sys.path[:0] = {sys.path[:2]!r}; import Vantor")
                    except interpreters.RunFailedError as failure:
                        print(failure)
                """)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(),
                                 "<class 'ImportError'>: Interpreter change detected - this module "
                                 "can only be loaded into one interpreter per process.")

    def test_reinitialisation_of_another_module_object_is_refused(self):
        result = support.run_python("import Vantor\n" + support.reinitialise("Vantor") + (
            "execute(Vantor, definition)\n"
            "print('same module accepted')\n"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "Module 'Vantor' has already been imported. Re-initialisation is not supported.",
            "same module accepted"])

    def test_failed_import_leaves_nothing_and_can_be_retried(self):
        import tempfile, os
        with tempfile.TemporaryDirectory() as hosts:
            with open(os.path.join(hosts, "Rovanti.py"), "w") as file:
                file.write("")
            result = support.run_python(f"""
                import sys
                try:
                    import Vantor
                except ModuleNotFoundError as error:
                    print(error.name, sorted(m for m in ("Rovanti", "time", "random", "os", "json",
                                                         "datetime", "Vantor") if m in sys.modules))
                open({os.path.join(hosts, "Dore_Reror.py")!r}, "w").close()
                import importlib; importlib.invalidate_caches()
                import Vantor
                print(Vantor.Dore_Reror.__name__, callable(Vantor.Vantor_Simulator))
            """, path=(support.MODULE_DIR, hosts))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "Dore_Reror ['Rovanti', 'datetime', 'json', 'os', 'random', 'time']",
            "Dore_Reror True"])


if __name__ == "__main__":
    unittest.main()
