"""The installer's removal of marked blocks from a page or a script."""
import contextlib
import io
import os
import tempfile
import unittest

import support


def setUpModule():
    global installer
    installer = support.import_installer()


class RemovalTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.path = os.path.join(self.folder.name, "page")

    def write(self, content):
        with open(self.path, "wb") as file:
            file.write(content)

    def remaining(self, operation, lines, markers):
        """The lines left after the removal; it prints nothing."""
        self.write("".join(line + "\n" for line in lines).encode())
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            self.assertIsNone(operation(self.path, markers))
        self.assertEqual(printed.getvalue(), "")
        with open(self.path) as file:
            return file.read().splitlines()

    def test_html_blocks(self):
        cases = [
            ("block ends where its div closes",
             ['<div id="m">', "<p>a</p>", "</div>", "<p>b</p>"], ["m"], ["<p>b</p>"]),
            ("nested divs", ['<div id="m">', "<div>", "</div>", "</div>", "after"], ["m"],
             ["after"]),
            ("opened and closed on the marker's line",
             ['<div id="m"></div>', "stays"], ["m"], ["stays"]),
            ("marker line without a div is removed alone", ["<!-- m -->", "stays"], ["m"],
             ["stays"]),
            ("block that never closes", ["before", '<div id="m">', "<div>", "</div>", "x"],
             ["m"], ["before"]),
            ("marker inside a block restarts the count",
             ['<div id="outer">', '<div id="inner">', "</div>", "</div>", "tail"],
             ["outer", "inner"], ["</div>", "tail"]),
            ("plain substrings: a longer tag counts, capitals do not",
             ['<div id="m">', "<divider>", "</div>", "<DIV>", "</div>", "</div>", "tail"],
             ["m"], ["</div>", "tail"]),
            ("capitals do not count", ['<DIV id="m">', "stays"], ["m"], ["stays"]),
            ("several blocks, any marker", ['<div a>', "</div>", "keep", '<div b>', "</div>"],
             ["b", "a"], ["keep"]),
            ("no markers", ['<div id="m">', "</div>"], [], ['<div id="m">', "</div>"]),
            ("a str is a list of its characters", ["<p>x</p>", "<p>y</p>", "z"], "xy", ["z"]),
        ]
        for name, lines, markers, expected in cases:
            with self.subTest(name):
                self.assertEqual(
                    self.remaining(installer.delete_blocks_from_html_file, lines, markers),
                    expected)

    def test_script_blocks(self):
        cases = [
            ("function", ["function m() {", "    if (x) {", "    }", "}", "call();"], ["m"],
             ["call();"]),
            ("braces inside strings count",
             ["function m() {", "    var s = '}';", "    f();", "}", "tail"], ["m"],
             ["    f();", "}", "tail"]),
            ("marker on a closing line", ["a {", "}  // m", "b"], ["m"], ["a {", "b"]),
            ("never closes", ["keep", "m {", "{"], ["m"], ["keep"]),
        ]
        for name, lines, markers, expected in cases:
            with self.subTest(name):
                self.assertEqual(
                    self.remaining(installer.delete_blocks_from_js_file, lines, markers),
                    expected)

    def test_file_is_rewritten_with_platform_line_ends(self):
        for operation in [installer.delete_blocks_from_html_file,
                          installer.delete_blocks_from_js_file]:
            with self.subTest(operation.__name__):
                self.write(b"a\r\nb\rc")
                operation(self.path, [])
                with open(self.path, "rb") as file:
                    self.assertEqual(file.read(), ("a" + os.linesep + "b" + os.linesep + "c")
                                     .encode())

    def test_errors_reach_the_caller_and_leave_the_file_alone(self):
        for operation in [installer.delete_blocks_from_html_file,
                          installer.delete_blocks_from_js_file]:
            with self.subTest(operation.__name__):
                self.assertRaises(FileNotFoundError, operation,
                                  os.path.join(self.folder.name, "missing"), ["m"])
                self.write(b"<div m>\r\n</div>\r\n")
                with self.assertRaisesRegex(TypeError, "requires string as left operand"):
                    operation(self.path, [3])
                with open(self.path, "rb") as file:
                    self.assertEqual(file.read(), b"<div m>\r\n</div>\r\n")
                self.assertEqual(os.listdir(self.folder.name), ["page"])

    def test_docstrings(self):
        markers_line = ("    :param start_markers: List of start markers that signify the "
                        "beginning of a block to remove.\n")
        self.assertEqual(installer.delete_blocks_from_html_file.__doc__, (
            "\n    Removes all blocks of code in an HTML file starting with any marker in "
            "start_markers\n    until the corresponding closing tag.\n    \n"
            "    :param file_path: Path to the HTML file.\n" + markers_line + "    "))
        self.assertEqual(installer.delete_blocks_from_js_file.__doc__, (
            "\n    Removes all blocks of code in a file starting with any marker in "
            "start_markers until the next closing brace.\n    \n"
            "    :param file_path: Path to the JavaScript file.\n" + markers_line + "    "))

    def test_argument_errors(self):
        for name in ["delete_blocks_from_html_file", "delete_blocks_from_js_file"]:
            operation = getattr(installer, name)
            cases = [
                (lambda: operation("f"),
                 f"{name}() takes exactly 2 positional arguments (1 given)"),
                (lambda: operation("f", [], []),
                 f"{name}() takes exactly 2 positional arguments (3 given)"),
                (lambda: operation("f", markers=[]),
                 f"{name}() takes exactly 2 positional arguments (1 given)"),
                (lambda: operation("f", [], markers=[]),
                 f"{name}() got an unexpected keyword argument 'markers'"),
                (lambda: operation("f", [], start_markers=[]),
                 f"{name}() got multiple values for keyword argument 'start_markers'"),
            ]
            support.assert_type_errors(self, cases)

    def test_arguments_by_keyword(self):
        self.write(b"<div m>\n</div>\nkeep\n")
        installer.delete_blocks_from_html_file(start_markers=["m"], file_path=self.path)
        with open(self.path) as file:
            self.assertEqual(file.read(), "keep\n")


if __name__ == "__main__":
    unittest.main()
