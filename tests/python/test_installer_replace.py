"""The installer's rewrite through a temporary file beside the page: a file
that another process holds open, which Windows refuses to replace with
PermissionError, is tried again for about a second (through os.replace and
time.sleep as they are then); a folder that takes no new file gets the page
written in place; errors name the page, never the temporary file; and
tempfile.mkstemp's pair is taken as Python's unpacking takes it."""
import builtins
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


class RewriteTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.path = os.path.join(self.folder.name, "page.html")
        self.real_mkstemp = tempfile.mkstemp

    def insert(self, *patches):
        """Writes the page afresh, then runs an insertion over it with
        `patches` in place; what it printed."""
        with open(self.path, "wb") as file:
            file.write(CONTENT)
        printed = io.StringIO()
        with contextlib.ExitStack() as stack:
            for patch in patches:
                stack.enter_context(patch)
            with contextlib.redirect_stdout(printed):
                installer.add_code_after_line(self.path, "\nX\n", "key")
        return printed.getvalue()

    def assertFileIs(self, content):
        with open(self.path, "rb") as file:
            self.assertEqual(file.read(), content)
        self.assertEqual(os.listdir(self.folder.name), ["page.html"])

    def test_a_folder_that_takes_no_new_file_gets_the_page_written_in_place(self):
        # A locked-down access list: on POSIX mkstemp's open is refused; on
        # Windows mkstemp tries every name and gives up with FileExistsError.
        temporary = os.path.join(self.folder.name, "tmpi5zq_epw")
        for refusal in [PermissionError(13, "Permission denied", temporary),
                        FileExistsError(17, "No usable temporary file name found")]:
            with self.subTest(type(refusal).__name__):
                with open(self.path, "wb") as file:
                    file.write(CONTENT)
                os.chmod(self.path, 0o640)
                self.assertEqual(self.insert(mock.patch("tempfile.mkstemp", side_effect=refusal)),
                                 "")
                self.assertFileIs(REWRITTEN)
                self.assertEqual(os.stat(self.path).st_mode & 0o7777, 0o640)

    def test_a_page_that_may_not_be_written_is_left_alone_in_a_writable_folder(self):
        refused = PermissionError(13, "Permission denied", self.path)
        real_open = builtins.open

        def open_refusing_writes(path, mode="r", *args, **kwargs):
            if path == self.path and mode != "r":
                raise refused
            return real_open(path, mode, *args, **kwargs)

        self.assertEqual(self.insert(mock.patch("builtins.open", open_refusing_writes)),
                         f"An error occurred: {refused}\n")
        self.assertFileIs(CONTENT)

    def test_errors_of_the_temporary_file_name_the_page(self):
        def failing(name, error):
            def fail(*args, **kwargs):
                raise error(args[0] if args else kwargs["dir"])
            return mock.patch(name, side_effect=fail)

        def os_error(number, text):
            return lambda path, target=None: OSError(number, text, path, None, target)

        cases = [
            ("mkstemp", failing("tempfile.mkstemp", os_error(28, "No space left on device")),
             "[Errno 28] No space left on device"),
            ("chmod", failing("os.chmod", os_error(1, "Operation not permitted")),
             "[Errno 1] Operation not permitted"),
            ("replace", failing("os.replace", lambda source: OSError(
                18, "Invalid cross-device link", source, None, self.path)),
             "[Errno 18] Invalid cross-device link"),
            ("replace held open", failing("os.replace", lambda source: PermissionError(
                13, "Access is denied", source, None, self.path)), "[Errno 13] Access is denied"),
        ]
        for step, patch, message in cases:
            with self.subTest(step):
                self.assertEqual(self.insert(patch, mock.patch("time.sleep")),
                                 f"An error occurred: {message}: {self.path!r}\n")
                self.assertFileIs(CONTENT)

    def test_mkstemps_pair_is_unpacked_as_python_unpacks_it(self):
        class Pair(tuple):
            pass

        def returning(shape):
            def mkstemp(**kwargs):
                return shape(self.real_mkstemp(**kwargs))
            return mkstemp

        for shape in [list, iter, Pair]:
            with self.subTest(shape.__name__):
                self.assertEqual(self.insert(mock.patch("tempfile.mkstemp", returning(shape))), "")
                self.assertFileIs(REWRITTEN)
        cases = [
            ([], "not enough values to unpack (expected 2, got 0)"),
            ([3], "not enough values to unpack (expected 2, got 1)"),
            ((3, "a", "b"), "too many values to unpack (expected 2)"),
            (3, "cannot unpack non-iterable int object"),
            (None, "cannot unpack non-iterable NoneType object"),
        ]
        for made, message in cases:
            with self.subTest(made=made):
                self.assertEqual(self.insert(mock.patch("tempfile.mkstemp", return_value=made)),
                                 f"An error occurred: {message}\n")
                self.assertFileIs(CONTENT)


if __name__ == "__main__":
    unittest.main()
