"""Shared fixtures of the behaviour tests: where the built modules are, fresh
interpreters for import-time behaviour, and a host that records every call."""
import contextlib
import gc
import io
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap

MODULE_DIR = os.environ.get("VANTOR_MODULE_DIR", "")
if not MODULE_DIR:
    raise RuntimeError("VANTOR_MODULE_DIR must name the folder of the built modules; "
                       "run the tests through CTest")
HERE = os.path.dirname(os.path.abspath(__file__))
FAKES_DIR = os.path.join(HERE, "fakes")
sys.path[:0] = [MODULE_DIR, FAKES_DIR]


def run_python(code, *, path=(MODULE_DIR, FAKES_DIR), cwd=None, env=None, timeout=120):
    """Runs `code` in a fresh interpreter of the one under test."""
    environment = dict(os.environ if env is None else env)
    environment["PYTHONPATH"] = os.pathsep.join(path)
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)],
                          capture_output=True, text=True, cwd=cwd, env=environment,
                          timeout=timeout)


def blocks_kept(batch, batches):
    """The interpreter's allocated blocks each of `batches` calls of `batch` leaves."""
    kept = []
    for _ in range(batches):
        gc.collect()
        before = sys.getallocatedblocks()
        batch()
        gc.collect()
        kept.append(sys.getallocatedblocks() - before)
    return kept


def option_helps(help_output):
    """Each --option of an argparse --help output, with its help on one line."""
    listing = help_output[help_output.index("\noptions:"):].splitlines()[1:]
    helps, option = {}, None
    for line in listing:
        if line.startswith("  -"):
            option, *words = line.split()
            helps[option] = words
        elif option is not None:
            helps[option] += line.split()
    return {option: " ".join(words) for option, words in helps.items()
            if option.startswith("--")}


def import_installer():
    """The installer, imported over an empty folder so that its run edits nothing."""
    folder = tempfile.mkdtemp()
    sys._MEIPASS = folder
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            import Add_strategy_Vantor
    finally:
        del sys._MEIPASS
        shutil.rmtree(folder)
    return Add_strategy_Vantor


def reinitialise(module_name):
    """Code that runs the loaded module's initialisation on a new module object,
    as a second initialisation would, and prints the RuntimeError it raises."""
    return textwrap.dedent(f"""
        import ctypes, types
        library = ctypes.PyDLL({module_name}.__file__)
        library.PyInit_{module_name}.restype = ctypes.c_void_p
        definition = library.PyInit_{module_name}()
        execute = ctypes.pythonapi.PyModule_ExecDef
        execute.argtypes = [ctypes.py_object, ctypes.c_void_p]
        try:
            execute(types.ModuleType({module_name!r}), definition)
        except RuntimeError as error:
            print(error)
    """)


def assert_type_errors(test, cases):
    """Each case is (call, message): the call raises TypeError with that message."""
    for call, message in cases:
        with test.subTest(message):
            with test.assertRaises(TypeError) as raised:
                call()
            test.assertEqual(str(raised.exception), message)


class RecordingHost:
    """A host module that records each call as (name, args, kwargs).

    `answers` maps an operation to a value, to a callable given the call's
    arguments, or to a list whose items are handed out one per call.
    Operations without an answer return None.
    """

    def __init__(self, **answers):
        self.calls = []
        self.answers = dict(answers)

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)

        def operation(*args, **kwargs):
            self.calls.append((name, args, kwargs))
            answer = self.answers.get(name)
            if isinstance(answer, list):
                return answer.pop(0)
            if callable(answer):
                return answer(*args, **kwargs)
            return answer

        operation.__name__ = name
        return operation

    def names(self):
        return [name for name, _, _ in self.calls]
