"""Vantor_Optimal_Base_Unit: the host's candidates, each eligible one's
percentage, and the first candidate with the highest."""
import contextlib
import io
import random
import unittest
from unittest import mock

import support
import Vantor
from offline_support import seeded_run

ANNOUNCEMENT = "Please wait while calculating the optimal base unit ...\n"


class Search:
    """A host offering `candidates`, and a Vantor_Percentage that scores each
    base unit from `scores` and records its calls."""

    def __init__(self, candidates, scores=None):
        self.host = support.RecordingHost(get_base_units=[candidates])
        self.scores = scores or {}
        self.calls = []

    def percentage(self, *args):
        self.calls.append(args)
        return self.scores.get(args[0], 0.0)

    def run(self, initial_balance, goal, max_loss):
        output = io.StringIO()
        with mock.patch.object(Vantor, "Rovanti", self.host), \
                mock.patch.object(Vantor, "Vantor_Percentage", self.percentage), \
                contextlib.redirect_stdout(output):
            result = Vantor.Vantor_Optimal_Base_Unit("casino", "table", "EUR", initial_balance,
                                                     goal, max_loss, "user")
        return result, output.getvalue()


class OptimalBaseUnitTest(unittest.TestCase):
    def test_choice_among_eligible_candidates(self):
        cases = [
            # 0.5 is above the loss limit: no percentage, 0.0.
            ([0.1, 0.2, 0.5], {0.1: 40.0, 0.2: 60.0, 0.5: 99.0}, (100, 50, 0.3), 0.2, [0.1, 0.2]),
            # Equal scores: the earliest wins.
            ([0.1, 0.2, 0.5], {0.1: 60.0, 0.2: 60.0}, (100, 50, 0.3), 0.1, [0.1, 0.2]),
            # Nothing eligible: the first candidate, with 0.0.
            ([60, 70], {60: 99.0}, (100, 50, 100), 60, []),
            # Equal to the goal, the balance and the loss limit is eligible.
            ([7, 5], {7: 10.0, 5: 5.0}, (7, 7, 7), 7, [7, 5]),
            # Each test stops the candidate: balance, then loss limit.
            ([3, 2, 1], {3: 9.0, 2: 8.0, 1: 1.0}, (2, 50, 1), 1, [1]),
        ]
        for candidates, scores, limits, chosen, scored in cases:
            with self.subTest(candidates=candidates, limits=limits):
                search = Search(candidates, scores)
                (base_unit, percentage), output = search.run(*limits)
                self.assertEqual(output, ANNOUNCEMENT)
                self.assertEqual(base_unit, chosen)
                self.assertEqual(percentage, scores.get(chosen, 0.0) if scored else 0.0)
                self.assertEqual(search.calls, [(unit, *limits, "user", True) for unit in scored])
                self.assertEqual(search.host.calls,
                                 [("get_base_units", ("casino", "table", "EUR"), {})])

    def test_returns_the_hosts_very_objects(self):
        first, second = 1, Unit(2)
        best = 55.5
        search = Search([first, second], {first: 10.0, second: best})
        (base_unit, percentage), _ = search.run(100, 50, 100)
        self.assertIs(base_unit, second)
        self.assertIs(percentage, best)
        search = Search([first, second])
        (base_unit, percentage), _ = search.run(100, 50, 100)
        self.assertIs(base_unit, first)
        self.assertIs(type(base_unit), int)

    def test_eligibility_tests_in_order(self):
        log = []
        candidates = [Probe("above goal", log, fails="goal"), Probe("above loss", log, fails="loss"),
                      Probe("eligible", log)]
        Search(candidates).run(Limit("balance"), Limit("goal"), Limit("loss"))
        self.assertEqual(log, [("above goal", "goal"),
                               ("above loss", "goal"), ("above loss", "balance"),
                               ("above loss", "loss"),
                               ("eligible", "goal"), ("eligible", "balance"), ("eligible", "loss")])

    def test_errors(self):
        cases = [
            ([], ValueError, "empty", 0),
            (iter([1, 2]), TypeError, "not subscriptable", 2),
            ([1, "x"], TypeError, "'<=' not supported", 1),
        ]
        for candidates, error, message, scored in cases:
            with self.subTest(candidates=candidates):
                search = Search(candidates)
                output = io.StringIO()
                with contextlib.redirect_stdout(output), self.assertRaisesRegex(error, message):
                    search.run(100, 50, 100)
                self.assertEqual(len(search.calls), scored)

    def test_announcement_comes_before_the_host_is_asked(self):
        output = io.StringIO()

        def base_units(*args):
            self.assertEqual(output.getvalue(), ANNOUNCEMENT)
            raise ConnectionError("table gone")

        host = support.RecordingHost(get_base_units=base_units)
        with mock.patch.object(Vantor, "Rovanti", host), contextlib.redirect_stdout(output):
            with self.assertRaisesRegex(ConnectionError, "table gone"):
                Vantor.Vantor_Optimal_Base_Unit("c", "t", "EUR", 100, 50, 100, "u")

    def test_own_percentage_runs_as_if_called(self):
        own = Vantor.Vantor_Percentage
        host = support.RecordingHost(get_base_units=lambda *args: [1, 0.5, 5000])
        args = ("c", "t", "EUR", 1000, 100, 1000, "u")
        with mock.patch.object(Vantor, "Rovanti", host), \
                contextlib.redirect_stdout(io.StringIO()):
            shortcut = seeded_run(17, Vantor.Vantor_Optimal_Base_Unit, args)
            with mock.patch.object(Vantor, "Vantor_Percentage", lambda *a: own(*a)):
                self.assertEqual(seeded_run(17, Vantor.Vantor_Optimal_Base_Unit, args), shortcut)
        (base_unit, percentage), _ = shortcut
        self.assertIn(base_unit, (1, 0.5))
        self.assertIs(type(percentage), float)


class Unit(int):
    """A base unit of the host's own number type."""


class Limit:
    def __init__(self, name):
        self.name = name


class Probe:
    """A candidate that logs which limit it is compared with."""

    def __init__(self, name, log, fails=None):
        self.name, self.log, self.fails = name, log, fails

    def __le__(self, limit):
        self.log.append((self.name, limit.name))
        return limit.name != self.fails


if __name__ == "__main__":
    unittest.main()
