"""Placing a stake: the host's chip plans carried out click for click, the
pauses between the clicks, and the table's limits."""
import unittest

from session_fixtures import (LIMITS, ScriptEnd, Table, calls_named, clicks, outcome, play,
                              typed)

CT = ("Casino", "T1")
NO_EVEN_CHANCE = (1000,) * 6 + (0,)


def placement(trace):
    """The calls that place the first stake, after its limit check."""
    names = [name for name, _, _ in trace]
    start = names.index("max_bets", names.index("max_bets") + 1) + 1
    return trace[start:names.index("bet_time_closed", start)]


def place_one(casino="Casino", base_unit=1, **answers):
    """One stake on High that wins and reaches the goal; returns the trace."""
    table = Table([20], **answers)
    return play(table, casino=casino, base_unit=base_unit, goal=1, number=["fixed-high"])


def chip(casino, value, balance=100):
    return ("click_at_base_unit", (casino, "T1", "EUR", value, balance, 100, "v2"), {})


def click(casino):
    return ("click_on_second_half", (casino, "T1"), {})


def double(casino):
    return ("click_at_double", (casino, "T1", 100, "v2"), {})


def pause(seconds):
    return ("sleep", (seconds,), {})


class ChipPlans(unittest.TestCase):
    def test_old_way_selects_each_chip_then_clicks_it_that_often(self):
        trace = place_one(find_best_combination=lambda *args: {5: 2, 1: 3})
        self.assertEqual(typed(placement(trace)), typed([
            ("optimize_bet_placement", CT + ("EUR", 1, 1, "v2"), {}),
            ("find_best_combination", CT + ("EUR", 1, "v2"), {}),
            chip("Casino", 5), click("Casino"), pause(0.05), click("Casino"), pause(0.05),
            chip("Casino", 1), *[click("Casino"), pause(0.05)] * 3,
        ]))

    def test_chips_and_doubles_with_the_longer_pause_on_stake_us(self):
        plan = ([1, 0, 5], (2, 1, 0))
        for casino, wait in [("Other", 0.2), ("Stake_us", 0.5), ("stake_us", 0.2)]:
            with self.subTest(casino=casino):
                trace = place_one(casino, optimize_bet_placement=lambda *args: plan)
                ask = ("optimize_bet_placement", (casino, "T1", "EUR", 1, 1, "v2"), {})
                self.assertEqual(typed(placement(trace)), typed([
                    ask, ask,
                    chip(casino, 1), click(casino), pause(0.05),
                    pause(wait), double(casino), pause(wait), double(casino),
                    pause(wait), double(casino),
                    chip(casino, 5), click(casino), pause(0.05),
                ]))

    def test_a_zero_of_any_type_skips_its_chip_or_its_presses(self):
        # A float zero cannot go to range(): an entry equal to 0 is skipped
        # before it is counted out.
        for zero in (0.0, -0.0, False):
            with self.subTest(zero=zero):
                trace = place_one(optimize_bet_placement=lambda *args: ([1, zero, 5],
                                                                        [zero, 1, zero]))
                self.assertEqual(typed(placement(trace)[2:]), typed([
                    chip("Casino", 1), click("Casino"), pause(0.05),
                    pause(0.2), double("Casino"),
                    chip("Casino", 5), click("Casino"), pause(0.05),
                ]))

    def test_empty_plans_click_nothing_yet_the_stake_counts(self):
        cases = [
            (dict(find_best_combination=lambda *args: {}),
             ["optimize_bet_placement", "find_best_combination"]),
            (dict(optimize_bet_placement=lambda *args: ([], [])),
             ["optimize_bet_placement", "optimize_bet_placement"]),
        ]
        for answers, asked in cases:
            with self.subTest(asked=asked):
                trace = place_one(**answers)
                self.assertEqual([name for name, _, _ in placement(trace)], asked)
                # Taken and won back twice over: 100 - 1 + 2 reaches the goal.
                self.assertEqual(outcome(trace), "Won")

    def test_a_chip_and_double_plan_of_the_wrong_length_is_refused_in_its_own_words(self):
        def one_sequence(*args):
            yield [1]

        plans = [
            ("empty tuple", lambda *args: (), "need more than 0 values to unpack"),
            ("empty list", lambda *args: [], "need more than 0 values to unpack"),
            ("one sequence", lambda *args: ([1],), "need more than 1 value to unpack"),
            ("generator of one", one_sequence, "need more than 1 value to unpack"),
            ("three sequences", lambda *args: ([1], [1], [1]),
             "too many values to unpack (expected 2)"),
        ]
        for shape, plan, message in plans:
            with self.subTest(shape):
                table = Table([20], optimize_bet_placement=plan)
                with self.assertRaises(ValueError) as raised:
                    play(table, goal=1, number=["fixed-high"])
                self.assertEqual(str(raised.exception), message)
                self.assertEqual(table.calls[-1][0], "optimize_bet_placement")
                self.assertEqual(calls_named(table.calls, "click_at_base_unit"), [])

    def test_a_plan_of_another_shape_fails_as_the_interpreter_does(self):
        class Pairs:
            def __init__(self, *pairs):
                self.pairs = pairs

            def items(self):
                return iter(self.pairs)

        plans = [
            # (answers, the value that fails to unpack or count)
            (dict(optimize_bet_placement=lambda *args: 5), 5),
            (dict(find_best_combination=lambda *args: Pairs((5,))), (5,)),
            (dict(find_best_combination=lambda *args: Pairs((5, 1, 1))), (5, 1, 1)),
        ]
        for answers, value in plans:
            with self.subTest(value=value):
                try:
                    first, second = value
                except (TypeError, ValueError) as own:
                    expected = own
                table = Table([20], **answers)
                with self.assertRaises(type(expected)) as raised:
                    play(table, goal=1, number=["fixed-high"])
                self.assertEqual(str(raised.exception), str(expected))
                self.assertIn(table.calls[-1][0],
                              ("optimize_bet_placement", "find_best_combination"))

    def test_counts_are_taken_as_range_does(self):
        cases = [(True, 1), (0, 0), (-2, 0)]
        for count, clicks in cases:
            with self.subTest(count=count):
                trace = place_one(find_best_combination=lambda *args: {1: count})
                self.assertEqual(len(calls_named(placement(trace), "click_on_second_half")),
                                 clicks)
        with self.assertRaisesRegex(TypeError, "'float' object cannot be interpreted"):
            place_one(optimize_bet_placement=lambda *args: ([1], [2.0]))


class Limits(unittest.TestCase):
    def test_a_stake_up_to_the_limit_is_placed(self):
        cases = [(2.5, 2.5, True), (2.504, 2.5, True), (2.51, 2.5, False), (3, 3, True),
                 (3, 2.99, False)]
        for base, limit, placed in cases:
            with self.subTest(base=base, limit=limit):
                trace = place_one(base_unit=base, limits=(1000,) * 6 + (limit,))
                self.assertEqual(bool(calls_named(trace, "can_I_bet")), placed)
                self.assertEqual(outcome(trace), "Won" if placed else "Tied")

    def test_each_area_is_checked_against_its_own_kind_of_limit(self):
        # A whole ladder lost on zeros, fixed High: each step's area, the
        # position of its kind in the host's limits, and its attempts.
        steps = [("click_on_second_half", 6, 1), ("click_on_twelve", 5, 1),
                 ("click_on_six", 4, 3), ("click_on_square", 3, 3), ("click_on_triple", 2, 3),
                 ("click_on_cheval", 1, 7), ("click_on_number", 0, 18)]
        for step, (refused, position, _) in enumerate(steps):
            with self.subTest(refused):
                limits = list(LIMITS)
                limits[position] = 0.99
                placed = [name for name, _, attempts in steps[:step] for _ in range(attempts)]
                # One lost spin per stake expected: a session that went on
                # past the refused area would run out of script.
                trace = play(Table([0] * len(placed), limits=tuple(limits)),
                             number=["fixed-high"])
                self.assertEqual([name for name, _ in clicks(trace)], placed)
                self.assertEqual([name for name, _, _ in trace[-6:-4]],
                                 ["max_bets", "format_time"])
                self.assertEqual(outcome(trace), "Table Limit" if placed else "Tied")

    def test_a_stake_the_table_refuses_when_placing_ends_the_session(self):
        # The limit drops between the check of the attempt and the placement.
        table = Table([20], max_bets=[LIMITS, NO_EVEN_CHANCE])
        trace = play(table, goal=1, number=["fixed-high"])
        # Nothing is clicked: the report follows the refusing check at once.
        self.assertEqual([name for name, _, _ in trace[-7:-4]],
                         ["can_I_bet", "max_bets", "format_time"])
        saved = calls_named(trace, "save_balance")
        self.assertEqual([args[0] for _, args, _ in saved], [[0, 0], [100, 100]])
        self.assertEqual(outcome(trace), "Tied")

    def test_a_stake_that_rounds_to_nothing_is_not_placed(self):
        table = Table([0])
        with self.assertRaises(ScriptEnd):
            play(table, base_unit=0.004)
        names = table.names()
        first_bet = names.index("can_I_bet", names.index("max_bets"))
        self.assertEqual(names[first_bet:first_bet + 2], ["can_I_bet", "bet_time_closed"])
        self.assertEqual(calls_named(table.calls, "optimize_bet_placement", "click_on_second_half"),
                         [])


if __name__ == "__main__":
    unittest.main()
