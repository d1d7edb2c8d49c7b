"""Vantor_Simulator: one run, exactly as Python code making its steps would
play it, on every kind of number the host may pass."""
import decimal
import fractions
import math
import random
import unittest
from unittest import mock

import support  # noqa: F401  (the module path)
import Vantor
from offline_support import PROG, reference_simulator, seeded_run


class ScriptedWheel:
    """A stand-in `random` whose randint hands out the given numbers in turn."""

    def __init__(self, numbers, log=None):
        self.numbers = list(numbers)
        self.calls = []
        self.log = log

    def randint(self, a, b):
        self.calls.append((a, b))
        number = self.numbers.pop(0)
        if self.log is not None:
            self.log.append(("draw", number))
        return number


# Argument sets covering the native ints, the native doubles, their mixtures,
# and what only the interpreter can compute (big ints, other number types).
KINDS_OF_NUMBERS = [
    (1, 1000, 100, 1000),
    (3, 500, 40, 200),
    (0.1, 100, 20, 100),
    (0.25, 100.5, 20.25, 80.75),
    (0.07, 333.333, 12.345, 99.999),
    (2, 300.5, 50, 200.25),
    (1, 100, 20.5, 100),
    (True, 100, 20, 50.0),
    (-1, 100, 20, 100),
    (0.1, 5000, 500, 5000),
    # Units of half a cent, payouts at and near half a cent, amounts beyond
    # whole cents, and limits that do not compare as numbers do.
    (0.005, 100, 20, 100),
    (0.00125, 10, 1, 10),
    (0.0011574074074074076, 0.11, 0.02, 1),
    # Units below a cent, at small balances and near the largest counts.
    (0.001, 10, 2, 10),
    (0.0001, 10, 2, 10),
    (0.001, 1.4e12 + 0.01, 0.5, 3),
    (-0.0001, -1.4e12, 0.05, 2),
    (-0.1, -100, 20, 100),
    (0.1, 1e13, 20, 100),
    (0.1, 100, math.nan, 100),
    (0.1, math.inf, 20, 100),
    (1, 100, 20.5, math.nan),
    (1, 2**52 + 1, 20, 100),
    (2**37, 2**80, 2**40, 2**80),
    (fractions.Fraction(1, 10), 100, 20, 100),
    (decimal.Decimal("0.1"), decimal.Decimal("100.005"), 20, 100),
]


class SimulatorTest(unittest.TestCase):
    def test_every_kind_of_number_plays_as_python_does(self):
        for args in KINDS_OF_NUMBERS:
            with self.subTest(args=args):
                for seed in range(60):
                    self.assertEqual(seeded_run(seed, Vantor.Vantor_Simulator, args),
                                     seeded_run(seed, reference_simulator, args))

    def test_each_call_plays_its_own_amounts_after_another(self):
        # Calls in a row, each differing from the last in one amount, so that
        # none can play on the amounts of the call before.
        calls = [(1, 100, 30, 100), (2, 100, 30, 100), (1, 100, 30, 100), (1, 150, 30, 100),
                 (1, 100, 60, 100), (1, 100, 30, 20), (0.5, 100, 30, 100), (1, 100, 30, 100)]
        for seed in range(30):
            with self.subTest(seed=seed):
                random.seed(seed)
                played = [Vantor.Vantor_Simulator(*args) for args in calls]
                state = random.getstate()
                random.seed(seed)
                expected = [reference_simulator(*args) for args in calls]
                self.assertEqual((played, state), (expected, random.getstate()))

    def test_runs_on_scripted_draws(self):
        nan = math.nan
        cases = [
            # A goal of 0 is reached at once; a loss limit below the first
            # stake stops at once, unless the goal is already reached.
            ((1, 100, 0, 100), [], "yes", 0),
            ((1, 100, 50, 7), [], "no", 0),
            ((1, 100, 0, 7), [], "yes", 0),
            # A first spin on 17 gains 28 and reaches the goal.
            ((1, 1000, 20, 1000), [17], "yes", 1),
            # A miss leaves 92; the next stake of 8 would cross the floor of 90.
            ((1, 100, 50, 10), [5], "no", 1),
            ((1, 100, 50, 10), [0], "no", 1),
            ((1, 100, 50, 10), [36], "no", 1),
            # Limits that do not compare as numbers: neither answer.
            ((1, 100, nan, 100), [], None, 0),
            ((0.1, 100, nan, 100), [], None, 0),
            ((0.1, 100, 20, nan), [], None, 0),
        ]
        for args, draws, expected, spins in cases:
            with self.subTest(args=args, draws=draws):
                wheel = ScriptedWheel(draws)
                with mock.patch.object(Vantor, "random", wheel):
                    self.assertEqual(Vantor.Vantor_Simulator(*args), expected)
                self.assertEqual(wheel.calls, [(0, 36)] * spins)

    def test_progression_starts_again_after_27_misses(self):
        # Room for the whole progression and one more first stake: the 28th
        # spin stakes 8 units again, and then nothing more fits.
        whole = 8 * sum(PROG)
        for unit in (1, 0.5, fractions.Fraction(1, 2)):
            for room, spins in ((whole + 8, 28), (whole + 7, 27)):
                with self.subTest(unit=unit, room=room):
                    wheel = ScriptedWheel([0] * 40)
                    with mock.patch.object(Vantor, "random", wheel):
                        self.assertEqual(
                            Vantor.Vantor_Simulator(unit, room * unit, 1000, room * unit), "no")
                    self.assertEqual(len(wheel.calls), spins)

    def assert_plays_as_reference(self, args, draws):
        """The module and the reference play `args` on the same scripted wheel alike."""
        played = ScriptedWheel(draws)
        with mock.patch.object(Vantor, "random", played):
            result = Vantor.Vantor_Simulator(*args)
        expected = ScriptedWheel(draws)
        with mock.patch.object(Vantor, "random", expected):
            self.assertEqual(result, reference_simulator(*args))
        self.assertEqual(played.calls, expected.calls)

    def test_a_hit_after_27_misses_pays_the_first_step(self):
        draws = [0] * 27 + [8] + [0] * 30 + [11] * 5 + [0] * 100
        for args in [(1, 20000, 20000, 20000), (0.1, 2000, 2000, 2000)]:
            with self.subTest(args=args):
                self.assert_plays_as_reference(args, draws)

    def test_payouts_group_as_in_python(self):
        # 36 * base_unit * prog[index] is (36 * base_unit) * prog[index]. With
        # these units another grouping pays a cent more or less once rounded,
        # at the step given: each run hits there, with a goal that the payout
        # just reaches, or just misses by a cent.
        cases = [(0.0011574074074074076, 6), (0.0011574074074074073, 25),
                 (0.003472222222222222, 15), (0.00034722222222222224, 9)]
        start = 0.11
        for unit, step in cases:
            bets = [round(8 * unit * PROG[index], 2) for index in range(step + 1)]
            balance = start
            for bet in bets:
                balance = round(balance - bet, 2)
            reached = round(balance + 36 * unit * PROG[step], 2)
            for goal in (reached - start, reached + 0.01 - start):
                args = (unit, start, goal, sum(bets) + 0.05)
                draws = [0] * step + [8] + [0] * 100
                with self.subTest(args=args):
                    self.assert_plays_as_reference(args, draws)

    def test_limits_count_as_rounded_to_cents(self):
        # Goals of three decimals or more, and a loss limit, that rounding
        # moves by less than a cent: a first hit (28 units) lands exactly on
        # the rounded goal, which the given one is above; one miss leaves the
        # next stake exactly at the rounded limit's floor, which the given one
        # is above. 28.005 is a hair below the half cent and rounds down. The
        # percentage's runs count the same.
        def reference_percentage(*args):
            hits = sum(reference_simulator(*args) == "yes" for _ in range(10000))
            return hits * 100 / 10000

        cases = [(1, 100, 28.004, 100), (1, 100, 28.005, 100), (0.1, 100, 2.8049, 100),
                 (1, 100, 50, 15.996)]
        for args in cases:
            with self.subTest(args=args):
                for seed in range(20):
                    self.assertEqual(seeded_run(seed, Vantor.Vantor_Simulator, args),
                                     seeded_run(seed, reference_simulator, args))
                self.assertEqual(seeded_run(7, Vantor.Vantor_Percentage, (*args, "u", True)),
                                 seeded_run(7, reference_percentage, args))

    def test_float_zeros_play_as_in_python(self):
        # A zero goal is reached at once and a zero loss limit stops at once,
        # whatever the zero's type and sign; a zero balance plays on.
        cases = [((0.1, 100, 0.0, 100), "yes", 0), ((0.1, 100, -0.0, 100), "yes", 0),
                 ((1, 100, 0.0, 100), "yes", 0), ((0.0, 100, 0.0, 100), "yes", 0),
                 ((0.1, 100, 20, 0.0), "no", 0), ((0.1, 100, 0.5, 0.0), "no", 0),
                 ((1, 100, 20, -0.0), "no", 0),
                 ((-0.0, 100, 20, -1), "no", 0), ((0.1, 0.0, 2, 10), None, None),
                 ((0.1, -0.0, 2, 10), None, None), ((1, 0.0, 20, 100), None, None),
                 ((0.5, 10, 5, 10.0), None, None)]
        for args, expected, spins in cases:
            with self.subTest(args=args):
                for seed in range(20):
                    played = seeded_run(seed, Vantor.Vantor_Simulator, args)
                    self.assertEqual(played, seeded_run(seed, reference_simulator, args))
                    if expected is not None:
                        self.assertEqual(played[0], expected)
                if spins is not None:
                    wheel = ScriptedWheel([])
                    with mock.patch.object(Vantor, "random", wheel):
                        Vantor.Vantor_Simulator(*args)
                    self.assertEqual(len(wheel.calls), spins)
        # A zero base unit stakes and pays nothing: the run goes on until the
        # wheel gives out.
        for unit in (0.0, -0.0):
            with self.subTest(unit=unit):
                wheel = ScriptedWheel([0, 8, 17] * 50)
                with mock.patch.object(Vantor, "random", wheel):
                    self.assertRaises(IndexError, Vantor.Vantor_Simulator, unit, 100, 20, 100.5)
                self.assertEqual(len(wheel.calls), 151)

    def test_operations_and_draws_come_in_pythons_order(self):
        runs = []
        for simulator in (Vantor.Vantor_Simulator, reference_simulator):
            log = []
            args = [Traced(fractions.Fraction(value), log) for value in ("1.005", 100, 30, 150)]
            wheel = ScriptedWheel([0, 0, 0, 0, 0, 8, 0, 17] + [0] * 30, log)
            with mock.patch.object(Vantor, "random", wheel):
                result = simulator(*args)
            runs.append((result, log))
        self.assertEqual(runs[0], runs[1])
        # Past both hits of the script, at the sixth step and at the second.
        self.assertGreater([entry[0] for entry in runs[0][1]].count("draw"), 8)

    def test_values_that_are_not_numbers_fail_as_in_python(self):
        cases = [("a", 100, 10, 10), (1, "100", 10, 10), (1, 100, None, 10),
                 (1, 100, 10, [1]), (None, 100, 10, 10), (1, 100, 10, 10j)]
        for args in cases:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as expected:
                    reference_simulator(*args)
                with self.assertRaises(TypeError) as raised:
                    Vantor.Vantor_Simulator(*args)
                self.assertEqual(str(raised.exception), str(expected.exception))

    def test_draw_errors_propagate(self):
        class Failing:
            def randint(self, a, b):
                raise ZeroDivisionError("wheel jammed")

        for args in [(1, 100, 20, 100), (0.1, 100, 20, 100), (fractions.Fraction(1), 100, 20, 100)]:
            with self.subTest(args=args), mock.patch.object(Vantor, "random", Failing()):
                self.assertRaisesRegex(ZeroDivisionError, "wheel jammed",
                                       Vantor.Vantor_Simulator, *args)


class Traced:
    """A number that logs every operation made on it into a shared log."""

    def __init__(self, value, log):
        self.value = value
        self.log = log

    def _apply(self, name, other, operation):
        other_value = other.value if isinstance(other, Traced) else other
        self.log.append((name, self.value, other_value))
        return operation(self.value, other_value)

    def _number(self, name, other, operation):
        return Traced(self._apply(name, other, operation), self.log)

    def __add__(self, other): return self._number("+", other, lambda a, b: a + b)
    def __radd__(self, other): return self._number("r+", other, lambda a, b: b + a)
    def __sub__(self, other): return self._number("-", other, lambda a, b: a - b)
    def __rsub__(self, other): return self._number("r-", other, lambda a, b: b - a)
    def __mul__(self, other): return self._number("*", other, lambda a, b: a * b)
    def __rmul__(self, other): return self._number("r*", other, lambda a, b: b * a)
    def __lt__(self, other): return self._apply("<", other, lambda a, b: a < b)
    def __le__(self, other): return self._apply("<=", other, lambda a, b: a <= b)
    def __gt__(self, other): return self._apply(">", other, lambda a, b: a > b)
    def __ge__(self, other): return self._apply(">=", other, lambda a, b: a >= b)

    def __round__(self, digits=None):
        return self._number("round", digits, lambda a, b: round(a, b))


if __name__ == "__main__":
    unittest.main()
