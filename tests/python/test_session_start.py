"""The session's High/Low mode: from `number`, or from the settings form that
the host's page saved under APPDATA."""
import json
import os
import tempfile
import unittest
from unittest import mock

import support  # noqa: F401  (puts the built module on the path)
import Vantor
from session_fixtures import Table, calls_named, play

NO_DOZEN = (1000,) * 5 + (0, 1000)
SIDE = {"click_on_second_half": "high", "click_on_first_half": "low"}


def first_side(number, latest):
    """The side of a session's one stake, after a table whose latest result
    was `latest`; the loss on 0 is followed by a stop at the dozen limit."""
    trace = play(Table([0], latest=latest, limits=NO_DOZEN), number=number)
    (name, _), = [(name, args) for name, args, _ in trace if name in SIDE]
    return SIDE[name]


class ListOfTwo(list):
    pass


class ModeFromNumber(unittest.TestCase):
    def test_the_first_element_of_a_list_or_tuple_names_the_mode(self):
        # Sides after a low and after a high latest result.
        follows = ("low", "high")
        cases = [
            (["FIXED-HIGH "], ("high", "high")),
            (("\tfixed-low\n", "ftw"), ("low", "low")),
            (ListOfTwo(["Fixed-High", 1]), ("high", "high")),
            (["ftw"], follows),
            ("fixed-high", follows),
            (5, follows),
            ([], follows),
            (["auto"], follows),
            ([None], follows),
        ]
        for number, sides in cases:
            with self.subTest(number=number):
                self.assertEqual((first_side(number, 5), first_side(number, 20)), sides)


class ModeFromForm(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.appdata = folder.name
        self.user_data = os.path.join(self.appdata, "Quorvane_Roulette")
        self.form = os.path.join(self.user_data, "form_data.txt")
        environment = mock.patch.dict(os.environ, {"APPDATA": self.appdata})
        environment.start()
        self.addCleanup(environment.stop)

    def save_form(self, text):
        os.makedirs(self.user_data, exist_ok=True)
        with open(self.form, "w") as form:
            form.write(text)

    def test_a_saved_form_is_read_once_and_emptied(self):
        for number in (0, 0.0, False):
            with self.subTest(number=number):
                self.save_form(json.dumps({"mode": " Fixed-High"}))
                self.assertEqual(first_side(number, 5), "high")
                self.assertEqual(os.path.getsize(self.form), 0)

    def test_an_empty_form_is_read_again_at_once_until_the_page_writes_it(self):
        self.save_form("")
        reads = []
        real_reader = Vantor.read_data_from_file

        def reader(path):
            reads.append(os.path.getsize(path))
            if len(reads) == 3:
                self.save_form(json.dumps({"vantor_mode": "fixed-high"}))
            return real_reader(path)

        with mock.patch.object(Vantor, "read_data_from_file", reader):
            table = Table([0], latest=5, limits=NO_DOZEN)
            trace = play(table, number=0)
        self.assertEqual(reads, [0, 0, 0])
        self.assertEqual(trace[0][0], "is_light")
        self.assertEqual(calls_named(trace, "click_on_second_half"), [(
            "click_on_second_half", ("Casino", "T1"), {})])

    def test_without_appdata_the_folder_path_cannot_be_joined(self):
        class OsWithoutAppdata:
            """The os module, but for a getenv that finds no APPDATA."""

            def __getattr__(self, name):
                return getattr(os, name)

            def getenv(self, key, default=None):
                return default if key == "APPDATA" else os.getenv(key, default)

        cases = [
            # (what, number, the module's os, APPDATA in the environment)
            ("unset", 0, os, False),
            ("unset, number False", False, os, False),
            ("unseen by the module's os", 0, OsWithoutAppdata(), True),
        ]
        for what, number, stand_in, present in cases:
            with self.subTest(what):
                environment = dict(os.environ)
                if not present:
                    environment.pop("APPDATA")
                table = Table()
                with mock.patch.dict(os.environ, environment, clear=True), \
                        mock.patch.object(Vantor, "os", stand_in):
                    with self.assertRaises(TypeError) as raised:
                        play(table, number=number)
                self.assertEqual(str(raised.exception),
                                 "expected str, bytes or os.PathLike object, not NoneType")
                self.assertEqual(table.calls, [])
                self.assertFalse(os.path.exists(self.user_data))

    def test_a_missing_form_fails_before_any_host_call(self):
        table = Table()
        with self.assertRaises(FileNotFoundError):
            play(table, number=0)
        self.assertTrue(os.path.isdir(self.user_data))
        self.assertFalse(os.path.exists(self.form))
        self.assertEqual(table.calls, [])


if __name__ == "__main__":
    unittest.main()
