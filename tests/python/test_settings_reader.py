"""Reading the saved settings form and turning it into a mode."""
import builtins
import io
import json
import os
import tempfile
import unittest
from unittest import mock

import support  # noqa: F401  (puts the built module on the path)
import Vantor


class ReadDataFromFileTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.path = os.path.join(folder.name, "form_data.txt")

    def write(self, content, mode="w"):
        with open(self.path, mode) as file:
            file.write(content)

    def test_decoded_values(self):
        cases = [('{"vantor_mode": "fixed-low", "n": [1, 2.5, null]}',
                  {"vantor_mode": "fixed-low", "n": [1, 2.5, None]}),
                 ("{}", {}), ("[1, 2]", [1, 2]), ('"text"', "text"), ("  7 \n", 7)]
        for content, expected in cases:
            with self.subTest(content):
                self.write(content)
                self.assertEqual(Vantor.read_data_from_file(self.path), expected)

    def test_empty_file_gives_none_without_opening_it(self):
        self.write("")
        with mock.patch.object(builtins, "open", side_effect=AssertionError("opened")):
            self.assertIsNone(Vantor.read_data_from_file(self.path))

    def test_undecodable_content_raises_and_closes_the_file(self):
        opened = []

        def spy_open(*args, **kwargs):
            opened.append(builtins_open(*args, **kwargs))
            return opened[-1]

        builtins_open = builtins.open
        for content in ["\n", "   ", '{"mode": ', "not json"]:
            with self.subTest(content=content):
                self.write(content)
                with mock.patch.object(builtins, "open", spy_open):
                    with self.assertRaises(json.JSONDecodeError):
                        Vantor.read_data_from_file(self.path)
                self.assertTrue(opened[-1].closed)
                self.assertEqual(opened[-1].mode, "r")

    def test_a_close_that_fails_raises_as_in_a_finally_block(self):
        # The close's error wins; one raised while the decode error is in
        # flight has that error as its context.
        class FailingClose(io.StringIO):
            def close(self):
                super().close()
                raise OSError("close failed")

        for content, context in [("not json", json.JSONDecodeError), ("[1]", type(None))]:
            with self.subTest(content=content):
                self.write(content)
                with mock.patch.object(builtins, "open", lambda *args: FailingClose(content)):
                    with self.assertRaisesRegex(OSError, "close failed") as raised:
                        Vantor.read_data_from_file(self.path)
                self.assertIsInstance(raised.exception.__context__, context)

    def test_text_the_encoding_cannot_decode_raises_value_error(self):
        self.write(b'{"mode": "\xff\xfe"}', "wb")
        with mock.patch.object(builtins, "open",
                               lambda path, mode: builtins_open(path, mode, encoding="utf-8")):
            with self.assertRaises(UnicodeDecodeError):
                Vantor.read_data_from_file(self.path)

    def test_missing_file_and_bad_paths_raise_the_interpreters_errors(self):
        with self.assertRaises(FileNotFoundError):
            Vantor.read_data_from_file(self.path)
        with self.assertRaises(TypeError):
            Vantor.read_data_from_file(None)

    def test_namespace_modules_are_looked_up_at_each_call(self):
        self.write('{"mode": "fixed-high"}')
        stand_in = mock.Mock(wraps=json)
        with mock.patch.object(Vantor, "json", stand_in):
            self.assertEqual(Vantor.read_data_from_file(self.path), {"mode": "fixed-high"})
        stand_in.load.assert_called_once()
        with mock.patch.object(Vantor, "os", mock.Mock(stat=mock.Mock(side_effect=OSError("no")))):
            self.assertRaisesRegex(OSError, "no", Vantor.read_data_from_file, self.path)


builtins_open = builtins.open


class ProcessDataTest(unittest.TestCase):
    def test_modes(self):
        cases = [
            ({}, "ftw"),
            ({"other": "fixed-low"}, "ftw"),
            ({"mode": "  FIXED-LOW \n"}, "fixed-low"),
            ({"strategy": "Fixed-High"}, "fixed-high"),
            ({"vantor_mode": "", "mode": "fixed-high"}, "fixed-high"),
            ({"vantor_mode": "   ", "selection": "fixed-low"}, "fixed-low"),
            ({"vantor_mode": "auto", "mode": "fixed-high"}, "ftw"),
            ({"strategy": None}, "ftw"),
            ({"strategy": None, "vantor_mode": " ", "mode": 0}, "ftw"),
            ({"mode": "fixed-high", "strategy": "fixed-low"}, "fixed-high"),
            ({"selection": ["fixed-low"]}, "ftw"),
            ({"vantor_mode": "FTW"}, "ftw"),
            ({"vantor_mode": "fixed high"}, "ftw"),
            (["other"], "ftw"),
        ]
        for data, expected in cases:
            with self.subTest(data=data):
                mode = Vantor.process_data(data)
                self.assertEqual(mode, expected)
                self.assertIs(type(mode), str)

    def test_values_are_converted_with_str(self):
        class Shouting:
            def __str__(self):
                return " FIXED-LOW "

        self.assertEqual(Vantor.process_data({"mode": Shouting()}), "fixed-low")

    def test_failures_propagate(self):
        class Broken:
            def __str__(self):
                raise ZeroDivisionError

        class NoMembership:
            def __contains__(self, key):
                raise KeyError(key)

        with self.assertRaises(TypeError):
            Vantor.process_data(None)
        with self.assertRaises(ZeroDivisionError):
            Vantor.process_data({"mode": Broken()})
        with self.assertRaises(KeyError):
            Vantor.process_data(NoMembership())
        for found_but_not_indexable in ["mode", ["mode"]]:
            with self.subTest(data=found_but_not_indexable):
                with self.assertRaises(TypeError):
                    Vantor.process_data(found_but_not_indexable)


if __name__ == "__main__":
    unittest.main()
