"""Importing the installer: its namespace and texts, and the installation it
makes in fresh interpreters over copies of the project's settings page."""
import contextlib
import importlib.machinery
import io
import os
import shutil
import sys
import tempfile
import textwrap
import unittest

import support

PAGE = os.path.join(support.HERE, os.pardir, os.pardir, "demo", "settings_page")

STRATEGY_ENTRY = '<option value="Quillamere">Quillamere</option> '
NUMBER_INPUT = (" " * 40 + '<input type="number" id="marivel_center_input" '
                'name="marivel_center" placeholder="Your lucky number" min="1" max="36">')
TOGGLE_CALL = "toggleFennowayOptions();"
BRANCH_RESET = 'orbiselInput.value = "";'


def text_of(rows):
    return "\n" + "".join(" " * lead + text + " " * trail + "\n" for lead, text, trail in rows)


CODE1 = "\n" + " " * 44 + '<option value="Vantor">Vantor</option>\n'
CODE2 = text_of([
    (36, '<div id="vantor_mode_container" class="hidden">', 0),
    (40, '<select id="vantor_mode" name="vantor_mode">', 0),
    (44, '<option value="" disabled selected>Select an option:</option>', 0),
    (44, '<option value="ftw">F.T.W</option>', 0),
    (44, '<option value="fixed-high">High</option>', 0),
    (44, '<option value="fixed-low">Low</option>', 0),
    (40, "</select>", 7),
])
CODE3 = "\ntoggleVantorOptions();\n"
CODE4 = text_of([
    (0, "function toggleVantorOptions() {", 0),
    (4, "var strategyDropdown = document.getElementById('option_menu_strategy');", 0),
    (4, "var VantorOptionsContainer = document.getElementById('vantor_mode_container');", 1),
    (4, "var VantorOptions = document.getElementById('vantor_mode');", 1),
    (4, "", 0),
    (4, "// Event listener for strategy selection", 0),
    (4, "strategyDropdown.addEventListener('change', function () {", 0),
    (8, "if (this.value === 'Vantor') {", 0),
    (12, "VantorOptionsContainer.classList.remove('hidden');", 1),
    (12, "VantorOptions.setAttribute('required', 'required');", 5),
    (8, "} else {", 0),
    (12, "VantorOptionsContainer.classList.add('hidden');", 2),
    (12, "VantorOptions.removeAttribute('required');", 0),
    (12, 'VantorOptions.value = "";', 1),
])


def install(folder, code="", before=""):
    """Imports the installer over `folder` in a fresh interpreter, after running
    `before`, then runs `code`."""
    return support.run_python(textwrap.dedent(before) + textwrap.dedent(f"""
        import sys
        sys._MEIPASS = {folder!r}
        import Add_strategy_Vantor
    """) + textwrap.dedent(code))


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(path, content):
    with open(path, "wb") as file:
        file.write(content)


def not_found(anchor):
    return f"Target line '{anchor}' not found in file. Code not added."


def index_of(lines, anchor):
    return next(i for i, line in enumerate(lines) if anchor in line)


class NamespaceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        sys._MEIPASS = cls.folder
        cls.printed = io.StringIO()
        try:
            with contextlib.redirect_stdout(cls.printed):
                import Add_strategy_Vantor
        finally:
            del sys._MEIPASS
        cls.installer = Add_strategy_Vantor

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_names_are_bound_in_order(self):
        public = [name for name in vars(self.installer) if not name.startswith("__")]
        self.assertEqual(public, [
            "os", "sys", "add_code_after_line", "add_code_after_two_lines",
            "add_code_after_three_lines", "delete_blocks_from_html_file",
            "delete_blocks_from_js_file", "code1", "code2", "code3", "code4", "base_path",
            "file_path_html", "file_path_js"])

    def test_bindings(self):
        self.assertIs(self.installer.os, os)
        self.assertIs(self.installer.sys, sys)
        self.assertEqual(self.installer.base_path, self.folder)
        self.assertEqual(self.installer.file_path_html, os.path.join(self.folder, "index.html"))
        self.assertEqual(self.installer.file_path_js, os.path.join(self.folder, "scripts.js"))

    def test_texts_byte_for_byte(self):
        for name, text in [("code1", CODE1), ("code2", CODE2), ("code3", CODE3),
                           ("code4", CODE4)]:
            with self.subTest(name):
                self.assertEqual(getattr(self.installer, name), text)

    def test_missing_files_were_reported_and_the_import_succeeded(self):
        html = os.path.join(self.folder, "index.html")
        js = os.path.join(self.folder, "scripts.js")
        self.assertEqual(self.printed.getvalue().splitlines(), [
            f"An error occurred: [Errno 2] No such file or directory: '{html}'",
            f"An error occurred: [Errno 2] No such file or directory: '{html}'",
            f"An error occurred: [Errno 2] No such file or directory: '{js}'",
            f"An error occurred: [Errno 2] No such file or directory: '{js}'"])


class InstallationTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.page = self.fresh_page("page")
        self.html = os.path.join(self.page, "index.html")
        self.js = os.path.join(self.page, "scripts.js")

    def fresh_page(self, name):
        folder = os.path.join(self.folder.name, name)
        shutil.copytree(PAGE, folder)
        return folder

    def assertInstalled(self, result, printed=()):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), list(printed))

    def installed_once(self):
        """The fixture's files as one installation leaves them."""
        folder = self.fresh_page("reference")
        self.assertInstalled(install(folder))
        return (read(os.path.join(folder, "index.html")),
                read(os.path.join(folder, "scripts.js")))

    def test_texts_land_after_their_anchors(self):
        html_before = read(self.html).decode().splitlines()
        js_before = read(self.js).decode().splitlines()
        self.assertInstalled(install(self.page))
        html = read(self.html).decode().splitlines()
        js = read(self.js).decode().splitlines()

        entry = index_of(html, STRATEGY_ENTRY)
        self.assertEqual(html[entry + 1], CODE1.strip("\n"))
        number = index_of(html, NUMBER_INPUT)
        closing = html[number + 1]
        self.assertEqual(closing.strip(), "</div>")
        self.assertEqual(html[number + 2:number + 11],
                         [""] + CODE2.splitlines()[1:] + [closing])
        self.assertEqual(len(html), len(html_before) + 1 + 9)

        call = index_of(js, TOGGLE_CALL)
        self.assertEqual(js[call + 1], "toggleVantorOptions();")
        reset = index_of(js, BRANCH_RESET)
        closers = js[reset + 1:reset + 4]
        self.assertEqual([line.strip() for line in closers], ["}", "});", "}"])
        self.assertEqual(js[reset + 4:reset + 22], [""] + CODE4.splitlines()[1:] + closers)
        self.assertEqual(len(js), len(js_before) + 1 + 18)

    def test_later_processes_leave_the_page_as_the_first_left_it(self):
        reference = self.installed_once()
        for line_end in [b"\n", b"\r\n"]:
            with self.subTest(line_end=line_end):
                page = self.fresh_page(f"page{len(line_end)}")
                for name in ["index.html", "scripts.js"]:
                    path = os.path.join(page, name)
                    write(path, read(path).replace(b"\n", line_end))
                for _ in range(3):
                    self.assertInstalled(install(page))
                self.assertEqual((read(os.path.join(page, "index.html")),
                                  read(os.path.join(page, "scripts.js"))), reference)

    def test_each_insertion_is_skipped_on_its_own(self):
        html, js = self.installed_once()
        script = read(self.js)
        os.remove(self.js)
        self.assertInstalled(install(self.page), [
            f"An error occurred: [Errno 2] No such file or directory: '{self.js}'"] * 2)
        write(self.js, script)
        self.assertInstalled(install(self.page))
        self.assertEqual((read(self.html), read(self.js)), (html, js))

    def test_failures_are_reported_and_the_other_insertions_run(self):
        html, js = self.installed_once()
        original_html, original_js = read(self.html), read(self.js)
        entry_without_space = original_html.replace(STRATEGY_ENTRY.encode(),
                                                    STRATEGY_ENTRY.rstrip().encode())
        shallow_input = original_html.replace(NUMBER_INPUT.encode(), NUMBER_INPUT[1:].encode())
        deeper_input = original_html.replace(NUMBER_INPUT.encode(), b" " + NUMBER_INPUT.encode())
        reset_end = original_js.index(BRANCH_RESET.encode())
        cut_after_reset = (TOGGLE_CALL.encode() + b"\n" +
                           original_js[:original_js.index(b"\n", reset_end) + 1] +
                           b"        }\n    });\n")
        cases = [
            ("entry line lacks its trailing space", entry_without_space, original_js,
             [not_found(STRATEGY_ENTRY)], lambda h, j: b"vantor_mode_container" in h
             and b'value="Vantor"' not in h and j == js),
            ("number input indented less", shallow_input, original_js,
             [not_found(NUMBER_INPUT)], lambda h, j: b'value="Vantor"' in h
             and b"vantor_mode_container" not in h and j == js),
            ("number input indented more", deeper_input, original_js, [],
             lambda h, j: b"vantor_mode_container" in h and j == js),
            ("branch reset followed by two lines only", original_html, cut_after_reset,
             ["An error occurred: list index out of range"],
             lambda h, j: h == html and j.count(b"toggleVantorOptions") == 1
             and j.endswith(b"    });\n")),
        ]
        for name, page, script, printed, check in cases:
            with self.subTest(name):
                write(self.html, page)
                write(self.js, script)
                self.assertInstalled(install(self.page), printed)
                self.assertTrue(check(read(self.html), read(self.js)))

    def test_lines_that_are_not_str_fail_as_python_code_on_them_would(self):
        # A stand-in `open` whose lines are objects of its own that match,
        # end and strip as str does. The check for an earlier installation
        # takes line[len(head):], head being the stripped line or the line.
        html, js = read(self.html), read(self.js)
        result = install(self.page, before="""
            import builtins
            real_open = builtins.open

            class Line:
                def __init__(self, text):
                    self.text = text

                def __contains__(self, anchor):
                    return anchor in self.text

                def endswith(self, end):
                    return self.text.endswith(end)

                def rstrip(self, chars):
                    return self.text.rstrip(chars)

            class Page:
                def __init__(self, file):
                    self.file = file

                def readlines(self):
                    return [Line(line) for line in self.file.readlines()]

                def __getattr__(self, name):
                    return getattr(self.file, name)

            def stand_in(path, mode="r", *args, **kwargs):
                file = real_open(path, mode, *args, **kwargs)
                return Page(file) if mode == "r" else file

            builtins.open = stand_in
        """)
        not_sliced = "An error occurred: 'Line' object is not subscriptable"
        no_length = "An error occurred: object of type 'Line' has no len()"
        self.assertInstalled(result, [not_sliced, no_length] * 2)
        self.assertEqual((read(self.html), read(self.js)), (html, js))

    def test_page_is_looked_for_in_meipass_else_beside_the_module(self):
        host = self.fresh_page("host")
        suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
        module_file = os.path.join(support.MODULE_DIR, "Add_strategy_Vantor" + suffix)
        shutil.copy(module_file, host)
        untouched = read(os.path.join(host, "index.html"))

        frozen = install(self.page, "print(Add_strategy_Vantor.base_path)")
        self.assertInstalled(frozen, [self.page])
        self.assertIn(b'value="Vantor"', read(self.html))
        self.assertEqual(read(os.path.join(host, "index.html")), untouched)

        beside = support.run_python("import Add_strategy_Vantor as A; print(A.base_path)",
                                    path=(host,), cwd=self.folder.name)
        self.assertInstalled(beside, [host])
        self.assertIn(b'value="Vantor"', read(os.path.join(host, "index.html")))

    def test_later_imports_in_the_process_run_nothing(self):
        original = read(self.html), read(self.js)
        result = install(self.page, f"""
            import importlib
            for path, content in zip([{self.html!r}, {self.js!r}], {original!r}):
                open(path, "wb").write(content)
            first = sys.modules.pop("Add_strategy_Vantor")
            print(importlib.import_module("Add_strategy_Vantor") is first)
            print(importlib.reload(first) is first)
        """)
        self.assertInstalled(result, ["True", "True"])
        self.assertEqual((read(self.html), read(self.js)), original)

    def test_second_interpreter_is_refused(self):
        for isolated in (True, False):
            with self.subTest(isolated=isolated):
                page = self.fresh_page(f"page_{isolated}")
                result = install(page, f"""
                    import _xxsubinterpreters as interpreters
                    interp = interpreters.create(isolated={isolated})
                    try:
                        interpreters.run_string(interp, "import sys; sys._MEIPASS = {page!r}; "
                                                "sys.path[:0] = {sys.path[:2]!r}; "
                                                "import Add_strategy_Vantor")
                    except interpreters.RunFailedError as failure:
                        print(failure)
                """)
                self.assertInstalled(result, [
                    "<class 'ImportError'>: Interpreter change detected - this module can only "
                    "be loaded into one interpreter per process."])
                self.assertEqual(read(os.path.join(page, "index.html")).count(b'"Vantor"'), 1)

    def test_reinitialisation_of_another_module_object_is_refused(self):
        result = install(self.page, support.reinitialise("Add_strategy_Vantor"))
        self.assertInstalled(result, ["Module 'Add_strategy_Vantor' has already been imported. "
                                      "Re-initialisation is not supported."])


if __name__ == "__main__":
    unittest.main()
