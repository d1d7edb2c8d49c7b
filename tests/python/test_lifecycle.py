"""The life of each module within a process: repeated imports cost nothing,
and a module ends with the interpreter that created it, which frees it for
the next. (tests/embedding has a host that finalizes the main interpreter
and starts it again.)"""
import importlib
import sys
import tempfile
import unittest

import support
import Vantor

REFUSED = ("<class 'ImportError'>: Interpreter change detected - this module can only be "
           "loaded into one interpreter per process.")


class RepeatedImportTest(unittest.TestCase):
    def test_imports_after_removal_from_sys_modules_keep_no_block(self):
        # The import system's own tables grow during the first few thousand
        # imports and then stay; a leak shows in every batch.
        installer = support.import_installer()
        for module in [Vantor, installer]:
            with self.subTest(module.__name__):
                def reimport(module=module):
                    for _ in range(1000):
                        del sys.modules[module.__name__]
                        self.assertIs(importlib.import_module(module.__name__), module)
                kept = support.blocks_kept(reimport, 8)
                # A block per import would keep 1000 a batch; the import
                # system's own growth now and then keeps a dozen.
                self.assertLessEqual(min(kept), 100, kept)


class SubinterpreterFirstTest(unittest.TestCase):
    def test_an_ended_subinterpreter_leaves_the_module_to_the_main_one(self):
        with tempfile.TemporaryDirectory() as no_page:
            setup = (f"import sys; sys.path[:0] = {[support.MODULE_DIR, support.FAKES_DIR]!r}; "
                     f"sys._MEIPASS = {no_page!r}")
            for module, use in [("Vantor", "Vantor.Vantor_Simulator(1, 100, 0, 100)"),
                                ("Add_strategy_Vantor", "Add_strategy_Vantor.base_path")]:
                with self.subTest(module):
                    result = support.run_python(f"""
                        import contextlib, io, sys, _xxsubinterpreters as interpreters
                        {setup}
                        # Legacy: CPython's own _datetime, loaded by an isolated
                        # one, crashes the process once that one has ended.
                        interp = interpreters.create(isolated=False)
                        interpreters.run_string(interp, {setup!r} + "\\n"
                            "import contextlib, io\\n"
                            "with contextlib.redirect_stdout(io.StringIO()): import {module}")
                        try:
                            import {module}
                        except ImportError as refused:
                            print(f"{{type(refused)}}: {{refused}}")
                        interpreters.destroy(interp)
                        with contextlib.redirect_stdout(io.StringIO()):
                            import {module}
                        print({use})
                    """)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    used = "yes" if module == "Vantor" else no_page
                    self.assertEqual(result.stdout.splitlines(), [REFUSED, used])


class FailedImportTest(unittest.TestCase):
    def test_a_retry_after_a_failed_import_still_owns_the_module(self):
        # Without the host's modules on the path the first import fails; the
        # retry with them succeeds, and the module stays its interpreter's:
        # another one is refused, and this one's module works on.
        both = [support.MODULE_DIR, support.FAKES_DIR]
        result = support.run_python(f"""
            import sys, _xxsubinterpreters as interpreters
            try:
                import Vantor
            except ImportError as failed:
                print(type(failed).__name__, failed.name)
            sys.path[:0] = {both!r}
            import Vantor
            interp = interpreters.create(isolated=False)
            interpreters.run_string(interp, "import sys; sys.path[:0] = {both!r}\\n"
                                            "try: import Vantor\\n"
                                            "except ImportError as refused: "
                                            "print(f'{{type(refused)}}: {{refused}}')")
            interpreters.destroy(interp)
            print(Vantor.Vantor_Simulator(1, 100, 0, 100))
        """, path=(support.MODULE_DIR,))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(),
                         ["ModuleNotFoundError Rovanti", REFUSED, "yes"])


if __name__ == "__main__":
    unittest.main()
