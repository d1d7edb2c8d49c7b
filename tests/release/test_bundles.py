"""The release bundles in dist/: what each zip holds, and that the native
bundle's own check passes on this interpreter and fails for broken modules."""
import hashlib
import importlib.machinery
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import textwrap
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
BINARY_CHECK = os.path.join(HERE, os.pardir, "windows", "check_module_binary.py")
VERSION = os.environ["VANTOR_VERSION"]
BUNDLES = {
    "native": (os.environ["VANTOR_NATIVE_BUNDLE"], os.environ["VANTOR_OBJDUMP"]),
    "windows": (os.environ["VANTOR_WINDOWS_BUNDLE"], os.environ["VANTOR_WINDOWS_OBJDUMP"]),
}
SUFFIXES = {"native": importlib.machinery.EXTENSION_SUFFIXES[0],
            "windows": ".cp312-win_amd64.pyd"}
STUBS = {"Vantor.pyi": os.path.join(HERE, os.pardir, os.pardir, "vantor", "Vantor.pyi"),
         "Add_strategy_Vantor.pyi": os.path.join(HERE, os.pardir, os.pardir, "add_strategy",
                                                 "Add_strategy_Vantor.pyi")}
CHECKS = ["files", "interpreter", "import", "offline", "live session", "installer"]
PROGRESSION = [1, 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10, 13, 17, 22, 29, 37, 48, 62, 80, 104, 134,
               173, 224, 290, 375, 485]


def unpacked(zip_path, into):
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(into)
    return os.path.join(into, os.path.basename(zip_path)[:-len(".zip")])


def module_file(folder, name):
    return next(os.path.join(folder, entry) for entry in os.listdir(folder)
                if entry.startswith(name + ".") and entry.endswith((".so", ".pyd")))


def run_check(folder, python=sys.executable):
    """The check's exit status and {check: its line}, run as a user would."""
    environment = {key: value for key, value in os.environ.items()
                   if not key.startswith("PYTHON")}
    result = subprocess.run([python, "vantor_check.py"], cwd=folder, capture_output=True,
                            text=True, env=environment, timeout=300)
    lines = result.stdout.splitlines()
    found = {line.split(":", 1)[0][6:]: line for line in lines if line[:4] in ("PASS", "FAIL")}
    return result.returncode, found, lines[-1] if lines else result.stderr


def patched(path, old, new):
    with open(path, "rb") as file:
        data = file.read()
    if data.count(old) != 1:
        raise AssertionError(f"{path} does not hold the bytes to patch exactly once")
    with open(path, "wb") as file:
        file.write(data.replace(old, new))


class ContentsTest(unittest.TestCase):
    def test_sizes_are_those_of_the_zips_and_their_modules(self):
        expected = {}
        for zip_path, _ in BUNDLES.values():
            expected[os.path.basename(zip_path)] = os.path.getsize(zip_path)
            with zipfile.ZipFile(zip_path) as archive:
                expected.update((entry.filename, entry.file_size) for entry in archive.infolist()
                                if entry.filename.endswith((".so", ".pyd")))
        sizes = os.path.join(os.path.dirname(BUNDLES["native"][0]), "SIZES.txt")
        with open(sizes, encoding="utf-8") as file:
            listed = {name: int(size) for size, name in (line.split() for line in file)}
        self.assertEqual(listed, expected)

    def test_each_zip_holds_the_two_modules_install_text_check_and_sums(self):
        for bundle, (zip_path, _) in BUNDLES.items():
            with self.subTest(bundle), tempfile.TemporaryDirectory() as into:
                name = os.path.basename(zip_path)
                self.assertTrue(name.startswith(f"Vantor-{VERSION}-cp312-"), name)
                if bundle == "windows":
                    self.assertEqual(name, f"Vantor-{VERSION}-cp312-win_amd64.zip")
                folder = unpacked(zip_path, into)
                self.assertEqual(os.listdir(into), [os.path.basename(folder)])
                suffix = SUFFIXES[bundle]
                files = sorted(os.listdir(folder))
                self.assertEqual(files, sorted([f"Vantor{suffix}", f"Add_strategy_Vantor{suffix}",
                                                "Vantor.pyi", "Add_strategy_Vantor.pyi",
                                                "INSTALL.txt", "SHA256SUMS", "vantor_check.py"]))
                with open(os.path.join(folder, "SHA256SUMS")) as file:
                    sums = dict(reversed(line.split()) for line in file)
                self.assertEqual(sorted(sums), [f for f in files if f != "SHA256SUMS"])
                for listed, digest in sums.items():
                    with open(os.path.join(folder, listed), "rb") as file:
                        self.assertEqual(hashlib.sha256(file.read()).hexdigest(), digest)
                with open(os.path.join(folder, "INSTALL.txt")) as file:
                    self.assertIn(f"Vantor {VERSION} for CPython 3.12", file.read())
                for stub, tree in STUBS.items():
                    with open(os.path.join(folder, stub), "rb") as bundled, \
                            open(tree, "rb") as source:
                        self.assertEqual(bundled.read(), source.read(), stub)

    def test_modules_carry_no_debug_sections(self):
        for bundle, (zip_path, objdump) in BUNDLES.items():
            with tempfile.TemporaryDirectory() as into:
                folder = unpacked(zip_path, into)
                for name in ["Vantor", "Add_strategy_Vantor"]:
                    with self.subTest(bundle, module=name):
                        result = subprocess.run(
                            [sys.executable, BINARY_CHECK, objdump, "-",
                             module_file(folder, name), "debug"],
                            capture_output=True, text=True)
                        self.assertEqual(result.returncode, 0, result.stdout)


class NativeCheckTest(unittest.TestCase):
    def setUp(self):
        into = tempfile.TemporaryDirectory()
        self.addCleanup(into.cleanup)
        self.folder = unpacked(BUNDLES["native"][0], into.name)

    def test_passes_on_this_interpreter(self):
        status, lines, verdict = run_check(self.folder)
        self.assertEqual((status, list(lines)), (0, CHECKS), verdict)
        for line in lines.values():
            self.assertTrue(line.startswith("PASS"), line)
        self.assertTrue(verdict.startswith("Verdict: OK, all 6 checks passed"), verdict)

    def test_fails_with_a_broken_module(self):
        def truncate(folder):
            path = module_file(folder, "Vantor")
            with open(path, "r+b") as file:
                file.truncate(os.path.getsize(path) // 2)

        def installer_as_strategy(folder):
            shutil.copyfile(module_file(folder, "Add_strategy_Vantor"),
                            module_file(folder, "Vantor"))

        def progression_step(folder):
            changed = list(PROGRESSION)
            changed[4] = 3
            patched(module_file(folder, "Vantor"), struct.pack("<27q", *PROGRESSION),
                    struct.pack("<27q", *changed))

        def installer_entry(folder):
            patched(module_file(folder, "Add_strategy_Vantor"),
                    b'<option value="Vantor">Vantor</option>',
                    b'<option value="Vantor">Vantar</option>')

        # (breakage, the checks that must fail)
        cases = [
            (truncate, {"files", "import", "offline", "live session"}),
            (installer_as_strategy, {"files", "import", "offline", "live session"}),
            (progression_step, {"files", "offline"}),
            (installer_entry, {"files", "installer"}),
        ]
        for breakage, failing in cases:
            with self.subTest(breakage.__name__), tempfile.TemporaryDirectory() as into:
                folder = os.path.join(into, "copy")
                shutil.copytree(self.folder, folder)
                breakage(folder)
                status, lines, verdict = run_check(folder)
                self.assertEqual(status, 1, verdict)
                self.assertEqual({name for name, line in lines.items()
                                  if line.startswith("FAIL")}, failing, "\n".join(lines.values()))
                self.assertTrue(verdict.startswith("Verdict: NOT USABLE here"), verdict)

    def test_fails_for_a_module_that_behaves_otherwise(self):
        # The bundle's own modules behind stand-ins that change one thing,
        # each checked in a fresh interpreter: the generator's state never
        # written back, though every result is right (the draws go on from a
        # copy); the e-mail's sender passed under another keyword, with one
        # more, or by position.
        code = """
            import sys
            import vantor_check as check

            table = check.ScriptedTable()
            sys.modules["Rovanti"], sys.modules["Dore_Reror"] = table.rovanti, table.dore_reror
            real = check.import_from_here("Vantor")
            send_email = table.rovanti.send_email

            class NoWriteBack:
                def __init__(self):
                    self.__dict__["moved"] = None

                def __getattr__(self, name):
                    function = getattr(real, name)

                    def call(*args):
                        shown = real.random.getstate()
                        if self.moved is not None and self.moved[0] == shown:
                            real.random.setstate(self.moved[1])
                        result = function(*args)
                        self.__dict__["moved"] = shown, real.random.getstate()
                        real.random.setstate(shown)
                        return result
                    return call if name.startswith("Vantor_") else function

                def __setattr__(self, name, value):
                    setattr(real, name, value)

            senders = {{
                "as sent": lambda *args, **keywords: send_email(*args, **keywords),
                "renamed": lambda *args, from_addr: send_email(*args, sender=from_addr),
                "one more": lambda *args, from_addr: send_email(*args, from_addr=from_addr,
                                                                cc=from_addr),
                "by position": lambda *args, from_addr: send_email(*args, from_addr),
            }}
            if {fault!r} == "no write-back":
                check.import_from_here = lambda name: NoWriteBack()
                print(*check.check_offline(table))
            else:
                table.rovanti.send_email = senders[{fault!r}]
                print(*check.check_session(table))
        """
        environment = {key: value for key, value in os.environ.items()
                       if not key.startswith("PYTHON")}
        cases = [("as sent", "True", "3 stakes"),
                 ("no write-back", "False", "simulator on ints (generator state differs)"),
                 ("renamed", "False", "send_email had the keywords ['sender']"),
                 ("one more", "False", "send_email had the keywords ['cc', 'from_addr']"),
                 ("by position", "False", "send_email had the keywords []")]
        for fault, passed, detail in cases:
            with self.subTest(fault):
                child = subprocess.run([sys.executable, "-c", textwrap.dedent(code.format(
                    fault=fault))], cwd=self.folder, capture_output=True, text=True,
                    env=environment, timeout=300)
                self.assertEqual(child.returncode, 0, child.stderr)
                self.assertEqual(child.stdout.split()[0], passed, child.stdout)
                self.assertIn(detail, child.stdout)
                self.assertNotIn("results differ", child.stdout)

    def test_fails_on_another_python(self):
        other = shutil.which("python3")
        version = subprocess.run([other, "-c", "import sys; print(sys.version_info[:2])"],
                                 capture_output=True, text=True).stdout if other else ""
        if not other or version.strip() == "(3, 12)":
            self.skipTest("no interpreter other than a 3.12 as python3")
        status, lines, verdict = run_check(self.folder, other)
        self.assertEqual(status, 1, verdict)
        self.assertTrue(lines["interpreter"].startswith("FAIL"), lines["interpreter"])
        self.assertTrue(lines["import"].startswith("FAIL"), lines["import"])


if __name__ == "__main__":
    unittest.main()
