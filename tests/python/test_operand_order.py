"""Every operation the module makes on the host's own numbers, in the order the
interpreter makes them: a number type that logs each operation on it, in a
live session and in the offline runs, against plain Python code that follows
the contract on the same numbers."""
import random
import unittest

import support  # noqa: F401  (puts the built module on the path)
import Vantor
from session_fixtures import Table, outcome, play
from offline_support import reference_simulator as simulator_reference


class Logged:
    """A number that writes every operation made on it to `log`, with the
    plain values of its operands; results are Logged again."""

    def __init__(self, value, log):
        self.value = value
        self.log = log

    def _record(self, name, *operands):
        self.log.append((name, self.value) + tuple(
            operand.value if isinstance(operand, Logged) else operand for operand in operands))

    def _arithmetic(name, compute):
        def operation(self, other):
            self._record(name, other)
            plain = other.value if isinstance(other, Logged) else other
            return Logged(compute(self.value, plain), self.log)
        return operation

    def _comparison(name, compare):
        def operation(self, other):
            self._record(name, other)
            return compare(self.value, other.value if isinstance(other, Logged) else other)
        return operation

    __add__ = _arithmetic("add", lambda a, b: a + b)
    __radd__ = _arithmetic("radd", lambda a, b: b + a)
    __sub__ = _arithmetic("sub", lambda a, b: a - b)
    __rsub__ = _arithmetic("rsub", lambda a, b: b - a)
    __mul__ = _arithmetic("mul", lambda a, b: a * b)
    __rmul__ = _arithmetic("rmul", lambda a, b: b * a)
    __lt__ = _comparison("lt", lambda a, b: a < b)
    __le__ = _comparison("le", lambda a, b: a <= b)
    __gt__ = _comparison("gt", lambda a, b: a > b)
    __ge__ = _comparison("ge", lambda a, b: a >= b)
    __eq__ = _comparison("eq", lambda a, b: a == b)
    __ne__ = _comparison("ne", lambda a, b: a != b)

    def __round__(self, digits=None):
        self._record("round", digits)
        return Logged(round(self.value, digits), self.log)

    def __float__(self):
        self._record("float")
        return float(self.value)

    def __hash__(self):
        return hash(self.value)

    def __repr__(self):
        return f"Logged({self.value!r})"


def logged(log, *values):
    return [Logged(value, log) for value in values]


def assertSameOperations(test, log, reference_log):
    """Fails at the first operation that differs (the logs can be long)."""
    for position, (made, expected) in enumerate(zip(log, reference_log)):
        if made != expected:
            test.fail(f"operation {position}: {made} instead of {expected}; "
                      f"before it: {log[max(0, position - 3):position]}")
    test.assertEqual(len(log), len(reference_log))


PAY = {"even": 2, "dozen": 3}


def session_reference(base_unit, initial_balance, goal, max_loss, staked, limit):
    """The operations of a session on its money, as the contract's code makes
    them, when each spin has a stake that `staked` settles: the payout key of
    a win, or None for a loss."""

    def table_limit_ok(stake):
        stake = float(stake)
        return round(stake, 2) <= limit

    balance = last_peak = initial_balance = round(initial_balance, 2)
    max_loss = round(max_loss, 2)
    goal = round(goal, 2)
    level_mult = 1
    settlements = iter(staked)
    while True:
        if balance >= initial_balance + goal:
            break
        unit_amt = round(base_unit * level_mult, 2)
        if not table_limit_ok(float(unit_amt)):
            break
        if balance - unit_amt < initial_balance - max_loss:
            break
        amt = round(unit_amt, 2)
        if amt <= 0 or not table_limit_ok(amt):
            break
        balance -= unit_amt
        balance = round(balance, 2)
        key = next(settlements)
        if key is not None:
            balance += round(PAY[key] * unit_amt, 2)
            balance = round(balance, 2)
            if balance >= last_peak:
                last_peak = balance
                level_mult = 1
        if balance < initial_balance - max_loss or balance >= initial_balance + goal:
            break
    if balance >= initial_balance + goal:
        return "Won"
    if balance < initial_balance - max_loss:
        return "Lost"
    if balance == initial_balance:
        return "Tied"
    return "Table Limit"


class SessionOrderTest(unittest.TestCase):
    def test_operations_on_the_hosts_numbers_come_in_the_interpreters_order(self):
        # Fixed High from an empty history: a win on High, a loss, a win on
        # dozen 2, then losses until the next stake would cross the floor.
        spins = [20, 0, 15, 0, 0, 0, 0, 0]
        staked = ["even", None, "dozen", None, None, None, None, None]
        cases = [
            # base unit, initial balance, goal, max loss
            (1, 100, 10, 3),
            (0.5, 100.004, 1.5, 1.504),
        ]
        for values in cases:
            with self.subTest(values=values):
                log, reference_log = [], []
                table = Table(spins, find_best_combination=lambda *args: {1: 1},
                              max_bets=lambda casino, table: (1000,) * 7)
                base_unit, initial_balance, goal, max_loss = logged(log, *values)
                trace = play(table, base_unit=base_unit, initial_balance=initial_balance,
                             goal=goal, max_loss=max_loss, number=["fixed-high"])
                expected = session_reference(*logged(reference_log, *values), staked, 1000)
                self.assertEqual(outcome(trace), expected)
                assertSameOperations(self, log, reference_log)


class OfflineOrderTest(unittest.TestCase):
    def test_a_simulated_run_operates_in_the_interpreters_order(self):
        cases = [
            # base unit, initial balance, goal, max loss, seed
            (1, 1000, 20, 1000, 3),
            (0.1, 100.005, 5.5, 50.25, 11),
            (1, 100, 50, 10, 5),
        ]
        for *values, seed in cases:
            with self.subTest(values=values, seed=seed):
                log, reference_log = [], []
                random.seed(seed)
                answer = Vantor.Vantor_Simulator(*logged(log, *values))
                random.seed(seed)
                self.assertEqual(answer, simulator_reference(*logged(reference_log, *values)))
                assertSameOperations(self, log, reference_log)

    def test_each_run_of_a_percentage_operates_in_the_interpreters_order(self):
        # Short runs: the loss limit allows two stakes of 8 at most.
        values = (1, 100, 50, 10)
        log, reference_log = [], []
        random.seed(2)
        percentage = Vantor.Vantor_Percentage(*logged(log, *values), "user", True)
        random.seed(2)
        arguments = logged(reference_log, *values)
        successes = sum(simulator_reference(*arguments) == "yes" for _ in range(10000))
        self.assertEqual(percentage, successes * 100 / 10000)
        assertSameOperations(self, log, reference_log)


if __name__ == "__main__":
    unittest.main()
