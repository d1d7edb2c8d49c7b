"""The installer's rewrite of a file that another process holds open, which
Windows refuses to replace with PermissionError: the replace is tried again
for about a second, through os.replace and time.sleep as they are then."""
import contextlib
import io
import os
import tempfile
import unittest
from unittest import mock

import support

ATTEMPTS = 11
HELD_OPEN = PermissionError(13, "The process cannot access the file because it is being "
                                "used by another process")
CONTENT = b"key\n"
REWRITTEN = f"key{os.linesep}X{os.linesep}".encode()


def setUpModule():
    global installer
    installer = support.import_installer()


class ReplaceRetryTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.path = os.path.join(self.folder.name, "page.html")

    @contextlib.contextmanager
    def replace_failing(self, failures, error=HELD_OPEN):
        """os.replace raising `error` on its first `failures` calls, then the
        real one; yields the arguments of every call."""
        calls = []
        real_replace = os.replace

        def replace(source, target):
            calls.append((source, target))
            if len(calls) <= failures:
                raise error
            real_replace(source, target)

        with mock.patch("os.replace", side_effect=replace):
            yield calls

    def insert(self):
        """Writes the file, then runs an insertion over it with time.sleep
        mocked; what it printed, and the sleep mock."""
        with open(self.path, "wb") as file:
            file.write(CONTENT)
        printed = io.StringIO()
        with mock.patch("time.sleep") as sleep, contextlib.redirect_stdout(printed):
            installer.add_code_after_line(self.path, "\nX\n", "key")
        return printed.getvalue(), sleep

    def assertFileIs(self, content):
        with open(self.path, "rb") as file:
            self.assertEqual(file.read(), content)
        self.assertEqual(os.listdir(self.folder.name), ["page.html"])

    def test_a_file_held_open_for_a_while_is_replaced_once_free(self):
        for failures in [0, 1, 4, ATTEMPTS - 1]:
            with self.subTest(failures=failures), self.replace_failing(failures) as calls:
                printed, sleep = self.insert()
                self.assertEqual(printed, "")
                self.assertFileIs(REWRITTEN)
                self.assertEqual(len(calls), failures + 1)
                self.assertEqual(calls, [calls[0]] * len(calls))
                self.assertEqual(calls[0][1], os.path.realpath(self.path))
                self.assertEqual(sleep.call_args_list, [mock.call(0.1)] * failures)

    def test_a_file_held_open_throughout_is_given_up_after_about_a_second(self):
        with self.replace_failing(ATTEMPTS) as calls:
            printed, sleep = self.insert()
        self.assertEqual(printed, f"An error occurred: {HELD_OPEN}\n")
        self.assertFileIs(CONTENT)
        self.assertEqual(len(calls), ATTEMPTS)
        self.assertAlmostEqual(sum(call.args[0] for call in sleep.call_args_list), 1.0)

    def test_other_failures_are_not_retried(self):
        for error in [FileNotFoundError(2, "No such file or directory"),
                      IsADirectoryError(21, "Is a directory"),
                      OSError(18, "Invalid cross-device link")]:
            with self.subTest(type(error).__name__), self.replace_failing(1, error) as calls:
                printed, sleep = self.insert()
                self.assertEqual(printed, f"An error occurred: {error}\n")
                self.assertFileIs(CONTENT)
                self.assertEqual(len(calls), 1)
                sleep.assert_not_called()

    def test_an_interrupted_pause_passes_and_leaves_the_file_alone(self):
        with open(self.path, "wb") as file:
            file.write(CONTENT)
        with self.replace_failing(ATTEMPTS) as calls, \
                mock.patch("time.sleep", side_effect=KeyboardInterrupt):
            with self.assertRaises(KeyboardInterrupt):
                installer.add_code_after_line(self.path, "\nX\n", "key")
        self.assertFileIs(CONTENT)
        self.assertEqual(len(calls), 1)


if __name__ == "__main__":
    unittest.main()
