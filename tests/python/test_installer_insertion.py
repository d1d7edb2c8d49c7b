"""The installer's three insertion operations, called directly by a host."""
import contextlib
import io
import os
import tempfile
import unittest
from unittest import mock

import support

NL = os.linesep.encode()


def setUpModule():
    global installer, OPERATIONS
    installer = support.import_installer()
    OPERATIONS = {name: getattr(installer, name) for name in
                  ["add_code_after_line", "add_code_after_two_lines",
                   "add_code_after_three_lines"]}


def lines_of(*lines):
    """The bytes Python writes in text mode for these lines."""
    return b"".join(line.encode() + NL for line in lines)


class InsertionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.path = os.path.join(self.folder.name, "page.html")

    def write(self, content):
        with open(self.path, "wb") as file:
            file.write(content)
        os.utime(self.path, ns=(0, 0))

    def read(self):
        with open(self.path, "rb") as file:
            return file.read()

    def insert(self, operation, code, anchor, path=None):
        """Runs the operation; what it printed."""
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            self.assertIsNone(OPERATIONS[operation](path or self.path, code, anchor))
        return printed.getvalue()

    def assertUntouched(self, content):
        self.assertEqual(self.read(), content)
        self.assertEqual(os.stat(self.path).st_mtime_ns, 0)
        self.assertEqual(os.listdir(self.folder.name), ["page.html"])

    def test_worked_examples(self):
        cases = [
            ("add_code_after_line", ["a", "key", "X", "b", "c", "d", "e"]),
            ("add_code_after_two_lines", ["a", "key", "b", "", "X", "b", "c", "d", "e"]),
            ("add_code_after_three_lines",
             ["a", "key", "b", "c", "d", "", "X", "b", "c", "d", "e"]),
        ]
        for operation, expected in cases:
            with self.subTest(operation):
                self.write(b"a\nkey\nb\nc\nd\ne\n")
                self.assertEqual(self.insert(operation, "\nX\n", "key"), "")
                self.assertEqual(self.read(), lines_of(*expected))

    def test_anchor_on_the_last_line(self):
        cases = [
            ("add_code_after_line", b"a\nkey", lines_of("a", "key", "X")),
            ("add_code_after_two_lines", b"a\nkey", lines_of("a", "key", "X")),
            ("add_code_after_three_lines", b"a\nkey", lines_of("a", "key", "X")),
            ("add_code_after_line", b"a\nkey\n", lines_of("a", "key", "X")),
            ("add_code_after_two_lines", b"a\nkey\n", lines_of("a", "key", "", "X")),
            ("add_code_after_three_lines", b"a\nkey\n", lines_of("a", "key", "", "X")),
        ]
        for operation, content, expected in cases:
            with self.subTest(operation, content=content):
                self.write(content)
                self.assertEqual(self.insert(operation, "\nX\n", "key"), "")
                self.assertEqual(self.read(), expected)

    def test_line_ends_are_read_universally_and_written_for_the_platform(self):
        for content in [b"a\r\nkey\r\nb\r\nc", b"a\rkey\rb\rc", b"a\nkey\r\nb\rc"]:
            with self.subTest(content=content):
                self.write(content)
                self.insert("add_code_after_two_lines", "\nX\n", "key")
                self.assertEqual(self.read(), lines_of("a", "key", "b", "", "X", "b") + b"c")

    def test_anchor_is_a_plain_substring_of_the_first_matching_line(self):
        content = b"top\n    indented key\nkey \n  key\nkey\n"
        cases = [
            ("  key", lines_of("top", "    indented key", "key ", "  keyX", "key")),
            ("key ", lines_of("top", "    indented key", "key X", "  key", "key")),
            ("key", lines_of("top", "    indented keyX", "key ", "  key", "key")),
        ]
        for anchor, expected in cases:
            with self.subTest(anchor=anchor):
                self.write(content)
                self.insert("add_code_after_line", "X\n", anchor)
                self.assertEqual(self.read(), expected)

    def test_each_direct_call_inserts_again_nearest_the_anchor(self):
        self.write(b"key\nend\n")
        self.insert("add_code_after_line", "\nX\n", "key")
        self.insert("add_code_after_line", "\nY\n", "key")
        self.assertEqual(self.read(), lines_of("key", "Y", "X", "end"))

    def test_missing_anchor_is_reported_and_the_file_left_alone(self):
        for content, anchor in [(b"a\nb\n", "key"), (b"", "key"), (b"KEY\n", "key"),
                                (b"  key\n", " key "), (b"", 5)]:
            for operation in OPERATIONS:
                with self.subTest(operation, content=content, anchor=anchor):
                    self.write(content)
                    self.assertEqual(self.insert(operation, "X", anchor),
                                     f"Target line '{anchor}' not found in file. "
                                     "Code not added.\n")
                    self.assertUntouched(content)

    def test_failures_before_the_write_are_reported_and_leave_the_file_alone(self):
        content = b"a\nkey\nb\nc\n"
        cases = [
            ("add_code_after_three_lines", "X", "key", "list index out of range"),
            ("add_code_after_line", "X", 5, "'in <string>' requires string as left operand, "
                                            "not int"),
        ]
        for operation, code, anchor, message in cases:
            with self.subTest(operation, anchor=anchor):
                self.write(content)
                self.assertEqual(self.insert(operation, code, anchor),
                                 f"An error occurred: {message}\n")
                self.assertUntouched(content)

    def test_missing_file_is_reported(self):
        missing = os.path.join(self.folder.name, "missing.html")
        with self.assertRaises(FileNotFoundError) as expected:
            open(missing)
        for operation in OPERATIONS:
            with self.subTest(operation):
                self.assertEqual(self.insert(operation, "X", "key", path=missing),
                                 f"An error occurred: {expected.exception}\n")
        self.assertFalse(os.path.exists(missing))

    def test_a_write_failing_midway_leaves_the_file_intact(self):
        # Enough lines ahead of the text that a plain rewrite would have
        # flushed part of the file before failing.
        content = b"".join(b"line %d\n" % i for i in range(20000)) + b"key\nend\n"
        cases = [
            ("\ud800", "An error occurred: 'utf-8' codec can't encode character '\\ud800' in "
                       "position 0: surrogates not allowed"),
            (7, "An error occurred: write() argument must be str, not int"),
        ]
        for code, message in cases:
            with self.subTest(code=code):
                self.write(content)
                self.assertEqual(self.insert("add_code_after_line", code, "key"), message + "\n")
                self.assertUntouched(content)

    @unittest.skipUnless(os.name == "posix", "permission bits and links as POSIX has them")
    def test_rewrite_keeps_permission_bits_and_links(self):
        for mode in [0o600, 0o644, 0o755, 0o4750]:
            with self.subTest(mode=oct(mode)):
                self.write(b"key\n")
                os.chmod(self.path, mode)
                self.insert("add_code_after_line", "\nX\n", "key")
                self.assertEqual(self.read(), lines_of("key", "X"))
                self.assertEqual(os.stat(self.path).st_mode & 0o7777, mode)
        link = os.path.join(self.folder.name, "link.html")
        os.symlink(self.path, link)
        self.insert("add_code_after_line", "\nY\n", "key", path=link)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(self.read(), lines_of("key", "Y", "X"))

    def test_errors_that_are_not_exceptions_pass(self):
        self.write(b"key\n")
        for operation in OPERATIONS:
            with self.subTest(operation), mock.patch("builtins.open",
                                                     side_effect=KeyboardInterrupt):
                with self.assertRaises(KeyboardInterrupt):
                    self.insert(operation, "X", "key")

    def test_argument_errors(self):
        for name, operation in OPERATIONS.items():
            cases = [
                (lambda: operation("f", "c"),
                 f"{name}() takes exactly 3 positional arguments (2 given)"),
                (lambda: operation("f", "c", "t", "x"),
                 f"{name}() takes exactly 3 positional arguments (4 given)"),
                (lambda: operation("f", code_to_add="c"),
                 f"{name}() takes exactly 3 positional arguments (2 given)"),
                (lambda: operation("f", "c", "t", anchor="t"),
                 f"{name}() got an unexpected keyword argument 'anchor'"),
                (lambda: operation("f", "c", "t", file_path="f"),
                 f"{name}() got multiple values for keyword argument 'file_path'"),
            ]
            support.assert_type_errors(self, cases)

    def test_arguments_by_keyword(self):
        self.write(b"key\n")
        with contextlib.redirect_stdout(io.StringIO()):
            installer.add_code_after_line(target_line="key", code_to_add="\nX\n",
                                          file_path=self.path)
        self.assertEqual(self.read(), lines_of("key", "X"))

    def test_operations_are_plain_functions_of_the_module(self):
        for name, operation in OPERATIONS.items():
            with self.subTest(name):
                self.assertEqual((operation.__name__, operation.__module__, operation.__doc__),
                                 (name, "Add_strategy_Vantor", None))


if __name__ == "__main__":
    unittest.main()
