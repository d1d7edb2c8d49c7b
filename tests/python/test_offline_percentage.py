"""Vantor_Percentage: 10000 runs of the namespace's Vantor_Simulator, the
share of "yes" as a float, and its announcement."""
import contextlib
import io
import random
import unittest
from unittest import mock

import support  # noqa: F401  (the module path)
import Vantor
from offline_support import seeded_run

ANNOUNCEMENT = "Please wait while calculating the probability ...\n"


def printed(call):
    output = io.StringIO()
    with contextlib.redirect_stdout(output):
        result = call()
    return result, output.getvalue()


class PercentageTest(unittest.TestCase):
    def test_announcement_unless_already_checked(self):
        # A goal of 0: every run succeeds at once.
        cases = [((), {}, True), ((False,), {}, True), ((0,), {}, True), (("",), {}, True),
                 ((None,), {}, True), ((True,), {}, False), ((1,), {}, False),
                 (("yes",), {}, False), ((), {"already_checked": True}, False)]
        for extra, keywords, announced in cases:
            with self.subTest(extra=extra, keywords=keywords):
                result, output = printed(
                    lambda: Vantor.Vantor_Percentage(1, 100, 0, 100, "u", *extra, **keywords))
                self.assertEqual(output, ANNOUNCEMENT if announced else "")
                self.assertEqual(result, 100.0)
                self.assertIs(type(result), float)

    def test_runs_that_cannot_start(self):
        # A loss limit below the first stake: every run fails without a draw.
        state = random.getstate()
        self.assertEqual(Vantor.Vantor_Percentage(1, 100, 50, 7, "u", True), 0.0)
        self.assertEqual(random.getstate(), state)

    def test_a_substitute_simulator_is_called_10000_times(self):
        args = (object(), object(), object(), object())
        answers = ["yes", "no", None, "YES", EqualToYes(), "yes", 1, "yes"]
        calls = []

        def simulator(*given):
            calls.append(given)
            return answers[len(calls) % len(answers)]

        with mock.patch.object(Vantor, "Vantor_Simulator", simulator):
            result = Vantor.Vantor_Percentage(*args, "u", True)
        self.assertEqual(len(calls), 10000)
        self.assertTrue(all(len(given) == 4 and all(a is b for a, b in zip(given, args))
                            for given in calls))
        self.assertEqual(result, 50.0)

    def test_simulator_is_looked_up_for_every_run(self):
        # The substitute's first run puts the module's own back for the rest,
        # which cannot start (loss limit below the first stake).
        own = Vantor.Vantor_Simulator

        def once(*args):
            Vantor.Vantor_Simulator = own
            return "yes"

        with mock.patch.object(Vantor, "Vantor_Simulator", once):
            self.assertEqual(Vantor.Vantor_Percentage(1, 100, 50, 7, "u", True), 0.01)

    def test_own_simulator_runs_as_if_called(self):
        own = Vantor.Vantor_Simulator
        for args in [(1, 1000, 100, 1000), (0.1, 100, 20, 100)]:
            with self.subTest(args=args):
                shortcut = seeded_run(21, Vantor.Vantor_Percentage, (*args, "u", True))
                with mock.patch.object(Vantor, "Vantor_Simulator", lambda *a: own(*a)):
                    self.assertEqual(seeded_run(21, Vantor.Vantor_Percentage, (*args, "u", True)),
                                     shortcut)

    def test_whole_progression_in_reach(self):
        # 10000 runs with room for all 27 steps almost surely miss 27 times in a row.
        random.seed(2024)
        result = Vantor.Vantor_Percentage(0.1, 5000, 500, 5000, "u", True)
        self.assertIs(type(result), float)
        self.assertTrue(0.0 <= result <= 100.0)
        self.assertEqual(round(result, 2), result)

    def test_errors_end_the_call_after_the_announcement(self):
        def failing(*args):
            raise ZeroDivisionError("run failed")

        with mock.patch.object(Vantor, "Vantor_Simulator", failing):
            with self.assertRaisesRegex(ZeroDivisionError, "run failed"):
                printed(lambda: Vantor.Vantor_Percentage(1, 100, 20, 100, "u"))
        output = io.StringIO()
        with contextlib.redirect_stdout(output), self.assertRaises(TypeError):
            Vantor.Vantor_Percentage("a", 100, 20, 100, "u")
        self.assertEqual(output.getvalue(), ANNOUNCEMENT)


class EqualToYes:
    def __eq__(self, other):
        return other == "yes"


if __name__ == "__main__":
    unittest.main()
