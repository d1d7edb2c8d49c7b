"""Whole live sessions of Vantor_Strategy, call for call, against a scripted table."""
import unittest

import support  # noqa: F401  (puts the built module on the path)
import Vantor
from session_fixtures import (IDLE, LIMITS, Table, Watched, calls_named, clicks, outcome,
                              play, stakes, typed)

CT = ("Casino", "T1")
HISTORY = [20, 0, 33, 7, 12, 36, 1, 0, 14, 25, 9, 30, 5]


def staked_spin(click, amount, balance, spins, balances, result):
    """The calls of one iteration that places `amount` by the Old way plan."""
    return [
        ("max_bets", CT, {}),
        ("can_I_bet", CT, {}),
        ("update_graph", ("Vantor", spins, balances, amount), {}),
        ("keep_alive", (), {}),
        ("max_bets", CT, {}),
        ("optimize_bet_placement", CT + ("EUR", 1, amount, "v2"), {}),
        ("find_best_combination", CT + ("EUR", amount, "v2"), {}),
        ("click_at_base_unit", CT + ("EUR", amount, balance, 100.0, "v2"), {}),
        click,
        ("sleep", (0.05,), {}),
        ("bet_time_closed", CT, {}),
        ("sleep", (0.2,), {}),
        ("can_I_bet", CT, {}),
        ("result_check", CT + (1,), {}),
    ]


class WholeSession(unittest.TestCase):
    def test_every_call_in_order_with_its_types(self):
        # Light twice, then the history: its last result read again is not
        # added twice. Low loses on 22; dozen 2 (the colder sixline 13..18)
        # wins on 15 back above the peak; low wins on 3 and reaches the goal.
        table = Table([22, 15, 3], history=HISTORY, latest=5, light=2)
        trace = play(table, initial_balance=100.004, goal=2.004, max_loss=50.006,
                     liveStats=True, times=[1000.0, 1059.9])
        expected = [
            ("is_light", CT, {}),
            ("mute", CT, {}),
            ("speak_message", (), {}),
            ("sleep", (7,), {}),
            ("speak_message", (), {}),
            ("is_light", CT, {}),
            ("is_light", CT, {}),
            ("LiveGraph", ("Live Stats", "Vantor", "assets/Rovanti_logo.ico", 100.0), {}),
            ("update_graph", ("Vantor", [0], [100.0], 0), {}),
            ("keep_alive", (), {}),
            ("bet_time_closed", CT, {}),
            ("sleep", (0.2,), {}),
            ("can_I_bet", CT, {}),
            *[("result_check", CT + (i,), {}) for i in range(13, 0, -1)],
            ("bet_time_closed", CT, {}),
            ("sleep", (0.2,), {}),
            ("can_I_bet", CT, {}),
            ("result_check", CT + (1,), {}),
            *staked_spin(("click_on_first_half", CT, {}), 1, 100.0, [0], [100.0], 22),
            *staked_spin(("click_on_twelve", CT + (2,), {}), 1, 99.0, [0, 1], [100.0, 99.0], 15),
            *staked_spin(("click_on_first_half", CT, {}), 1, 101.0, [0, 1, 2],
                         [100.0, 99.0, 101.0], 3),
            ("update_graph", ("Vantor", [0, 1, 2, 3], [100.0, 99.0, 101.0, 102.0], 0), {}),
            ("keep_alive", (), {}),
            ("format_time", (59,), {}),
            ("save_balance", ([0, 1, 2, 3],), {}),
            ("save_balance", ([100.0, 99.0, 101.0, 102.0],), {}),
            ("save_data", (["05/03/2024", "Casino", "Vantor", 1, 100.0, 2.0, 102.0, "Won",
                            "59 s"],), {}),
            ("send_email", ("Casino", "T1", "me@example.org", "Won", "EUR", 1, 100.0, 102.0,
                            2.0, "59 s", "Vantor"), {"from_addr": trace[-2][2]["from_addr"]}),
            ("run", (), {}),
        ]
        self.assertEqual(typed(trace), typed(expected))
        sender = trace[-2][2]["from_addr"]
        self.assertIsInstance(sender, str)
        self.assertIn("@", sender)

    def test_without_live_stats_no_graph_call_is_made(self):
        trace = play(Table([20]), goal=1)
        self.assertEqual(calls_named(trace, "LiveGraph", "update_graph", "keep_alive", "run"), [])
        self.assertEqual(outcome(trace), "Won")


class Stops(unittest.TestCase):
    def test_each_stop_and_its_outcome(self):
        no_even_chance = (1000,) * 6 + (0,)
        no_dozen = (1000,) * 5 + (0, 1000)
        cases = [
            # (what, spins, table limits, arguments, stakes placed, last call, outcome)
            ("goal 0 stops before any stake", [], LIMITS, dict(goal=0), [],
             "bet_time_closed", "Won"),
            ("max_loss 0.996 rounds to 1: one stake of 1, then the next would cross",
             [0], LIMITS, dict(max_loss=0.996), [1], "max_bets", "Table Limit"),
            ("the table limit refuses the first stake", [], no_even_chance, {}, [],
             "max_bets", "Tied"),
            ("the table limit refuses step 2 after a loss", [0], no_dozen, {}, [1],
             "max_bets", "Table Limit"),
            ("a negative loss limit is crossed from the start", [], LIMITS, dict(max_loss=-1),
             [], "max_bets", "Lost"),
        ]
        for what, spins, limits, arguments, placed, last_call, expected in cases:
            with self.subTest(what):
                trace = play(Table(spins, limits=limits), **arguments)
                self.assertEqual(stakes(trace), placed)
                self.assertEqual(outcome(trace), expected)
                # The report's five calls follow the stop at once.
                self.assertEqual([name for name, _, _ in trace[-6:-4]],
                                 [last_call, "format_time"])


# The areas of one whole ladder lost on zeros, fixed High, empty history:
# every choice falls to the first candidate.
FIRST_LADDER = ([("click_on_second_half", ())]
                + [("click_on_twelve", (2,))]
                + [("click_on_six", (5,))] * 3
                + [("click_on_square", (13, 0))] * 3
                + [("click_on_triple", (5,))] * 3
                + [("click_on_cheval", (13, 14))] * 7
                + [("click_on_number", (13,))] * 18)


class Ladder(unittest.TestCase):
    def test_full_ladders_lost_raise_the_level_fivefold(self):
        # 73 losses; the next stake, at step 2 of level 25, is over the dozen limit.
        cases = [
            # base unit, stakes at levels 1, 5 and 25, starting balance
            (2, 2, 10, 50, 1000),
            (0.1, 0.1, 0.5, 2.5, 100),
        ]
        for base, level_1, level_5, level_25, balance in cases:
            with self.subTest(base=base):
                dozen_limit = (1000,) * 5 + (level_25 - base / 2, 1000)
                trace = play(Table([0] * 73, limits=dozen_limit), base_unit=base,
                             initial_balance=balance, max_loss=balance,
                             number=["fixed-high"])
                self.assertEqual(typed(stakes(trace)),
                                 typed([level_1] * 36 + [level_5] * 36 + [level_25]))
                self.assertEqual(clicks(trace), FIRST_LADDER * 2 + FIRST_LADDER[:1])
                (_, (record,), _), = calls_named(trace, "save_data")
                final = round(balance - 36 * level_1 - 36 * level_5 - level_25, 2)
                self.assertEqual(typed(record[3:8]),
                                 typed([base, balance, 10, final, "Table Limit"]))

    def test_a_win_back_at_the_peak_returns_to_level_1(self):
        # After 36 losses at 0.07 (or 0.08), seven wins at level 5 bring the
        # balance to 100 exactly (or to 99.99); the eighth stake shows the level.
        cases = [(0.072, 0.36, 0.07), (0.082, 0.41, 0.41)]
        for base, level_5, next_stake in cases:
            with self.subTest(base=base):
                trace = play(Table([0] * 36 + [20] * 8), base_unit=base, goal=0.07,
                             number=["fixed-high"])
                self.assertEqual(stakes(trace)[36:], [level_5] * 7 + [next_stake])
                self.assertEqual(outcome(trace), "Won")

    def test_a_win_pays_the_return_of_its_area_at_every_step(self):
        # Fixed High from an empty history: zeros lose up to the first attempt
        # of the step (at the spin given), and the area of every step of the
        # first ladder holds 13 (20 for High). The goal is the profit of that
        # win, so the session ends on it.
        steps = [
            # (area, spin of the step's first attempt, winning number, return)
            ("even", 1, 20, 2), ("dozen", 2, 13, 3), ("six", 3, 13, 6), ("corner", 6, 13, 9),
            ("street", 9, 13, 12), ("split", 12, 13, 18), ("single", 19, 13, 36),
        ]
        for base in [1, 0.5]:
            for area, spin, number, pay in steps:
                with self.subTest(area, base=base):
                    profit = (pay - spin) * base
                    trace = play(Table([0] * (spin - 1) + [number]), base_unit=base,
                                 goal=profit, number=["fixed-high"])
                    self.assertEqual(stakes(trace), [base] * spin)
                    (_, (record,), _), = calls_named(trace, "save_data")
                    self.assertEqual(record[6:8], [100 + profit, "Won"])

    def test_a_peak_above_the_start_is_the_level_that_returns_to_1(self):
        # A win on High makes 101 the peak. A whole ladder lost takes the
        # balance to 65 at level 5; seven wins at level 5 bring it back to
        # 100, still under the peak, so the eighth stake is 5 again; its win
        # passes the peak (105, the goal).
        trace = play(Table([20] + [0] * 36 + [20] * 12), goal=5, max_loss=100,
                     number=["fixed-high"])
        self.assertEqual(stakes(trace), [1] * 37 + [5] * 8)
        self.assertEqual(outcome(trace), "Won")

    def test_spins_read_without_a_stake_count_but_settle_nothing(self):
        # Step 6 bets (13, 14) once; 14 and 13 then come up on spins without
        # a stake, which moves the split to (14, 15) for its six attempts left,
        # and step 7 plays 15, the one number of that split not hit.
        spins = [0] * 12 + [Watched(14), IDLE, Watched(13)] + [0] * 6 + [15]
        trace = play(Table(spins), goal=10)
        self.assertEqual(clicks(trace)[11:], [("click_on_cheval", (13, 14))]
                         + [("click_on_cheval", (14, 15))] * 6
                         + [("click_on_number", (15,))])
        saved = calls_named(trace, "save_balance")
        self.assertEqual(saved[0][1][0], list(range(12)) + list(range(14, 22)))
        self.assertEqual(saved[1][1][0][-3:], [83, 82, 117])
        self.assertEqual(outcome(trace), "Won")

    def test_results_count_as_the_interpreter_reads_them(self):
        class Unreadable:
            def __int__(self):
                raise RuntimeError("no result")

        # Fixed Low: a stake of 1 wins on 1..18; after a loss the loss limit stops.
        cases = [(" 17\n", True), (17.9, True), (True, True), (18, True),
                 (0, False), (19, False), ("17.5", False), ("", False), (None, False),
                 (float("nan"), False), (10 ** 30, False), (2 ** 32 + 17, False),
                 (-2 ** 32 + 17, False), (2 ** 64 + 17, False), (Unreadable(), False)]
        for raw, wins in cases:
            with self.subTest(raw=raw):
                trace = play(Table([raw]), goal=1, max_loss=1, number=["fixed-low"])
                self.assertEqual(outcome(trace), "Won" if wins else "Table Limit")

    def test_only_an_exception_makes_a_result_unreadable(self):
        class Halt(BaseException):
            pass

        class Raising:
            def __init__(self, error):
                self.error = error

            def __int__(self):
                raise self.error

        # Fixed Low, then a stake of 1 that wins on 5; a spin read as -1
        # loses it, and the loss limit stops.
        reads = [
            # (where, table, position read, outcome when the result reads as -1)
            ("history", lambda raw: Table([5], history=[raw] + [0] * 12), 13, "Won"),
            ("latest", lambda raw: Table([5], history=[0] * 13, latest=raw), 1, "Won"),
            ("spin", lambda raw: Table([raw]), 1, "Table Limit"),
        ]
        for where, table_for, position, unreadable in reads:
            for error in [KeyboardInterrupt(), SystemExit(0), GeneratorExit(), Halt()]:
                with self.subTest(where, propagates=type(error).__name__):
                    table = table_for(Raising(error))
                    with self.assertRaises(BaseException) as raised:
                        play(table, goal=1, max_loss=1, number=["fixed-low"])
                    self.assertIs(raised.exception, error)
                    self.assertEqual(table.calls[-1], ("result_check", CT + (position,), {}))
            for error in [MemoryError(), ArithmeticError()]:
                with self.subTest(where, unreadable=type(error).__name__):
                    trace = play(table_for(Raising(error)), goal=1, max_loss=1,
                                 number=["fixed-low"])
                    self.assertEqual(outcome(trace), unreadable)

class History(unittest.TestCase):
    def test_the_latest_result_is_added_when_it_differs_from_the_historys_last(self):
        # FTW plays the side of the newest result from 1 to 36: the latest
        # decides when it was added, the history's last when it was not. The
        # stake then loses on 0 and the loss limit stops the session.
        cases = [
            # (history, latest, side played)
            ([0] * 12 + [20], 5, "click_on_first_half"),
            ([0] * 12 + [5], 20, "click_on_second_half"),
            (None, 5, "click_on_first_half"),
            ([0] * 12 + [5], 5, "click_on_first_half"),
            ([0] * 12 + [20], 0, "click_on_second_half"),
        ]
        for history, latest, side in cases:
            with self.subTest(history=history, latest=latest):
                trace = play(Table([0], history=history, latest=latest), max_loss=1)
                self.assertEqual(clicks(trace), [(side, ())])


def fail_at(table, name, nth):
    """Makes the nth call of `name` raise; returns the exception it raises."""
    fault = RuntimeError(f"{name} failed")
    answer = table.answers.get(name)
    count = 0

    def failing(*args, **kwargs):
        nonlocal count
        count += 1
        if count == nth:
            raise fault
        if isinstance(answer, list):
            return answer.pop(0)
        return answer(*args, **kwargs) if callable(answer) else answer
    table.answers[name] = failing
    return fault


class HostFaults(unittest.TestCase):
    def test_a_fault_ends_the_session_at_that_call(self):
        # Light once, the history, a loss on High and a win on dozen 2 to the goal.
        faults = [("is_light", 1), ("speak_message", 2), ("result_check", 14),
                  ("max_bets", 2), ("click_on_twelve", 1), ("result_check", 16),
                  ("format_time", 1), ("save_balance", 2), ("send_email", 1)]
        for name, nth in faults:
            with self.subTest(name=name, nth=nth):
                table = Table([0, 15], history=HISTORY, latest=5, light=1)
                fault = fail_at(table, name, nth)
                with self.assertRaises(RuntimeError) as raised:
                    play(table, goal=1, number=["fixed-high"])
                self.assertIs(raised.exception, fault)
                self.assertEqual(table.calls[-1][0], name)
                self.assertEqual(table.names().count(name), nth)


class DocString(unittest.TestCase):
    def test_text(self):
        self.assertEqual(Vantor.Vantor_Strategy.__doc__, (
            "\n"
            "    Vantor \u2014 European roulette\n"
            "\n"
            "    Ladder (1 unit per attempt, scaled by level_mult: 1\u21925\u219225\u2192\u2026"
            " after each full-ladder fail):\n"
            "      1) Even (High/Low) \u2014 1 try.  (FTW or Fixed High/Low)\n"
            "      2) Dozen (respect HL window) \u2014 1 try.\n"
            "      3) Sixline in that dozen \u2014 up to 3 tries.\n"
            "      4) Corner in that sixline \u2014 up to 3 tries. Avoid numbers already hit"
            " during this ladder if possible.\n"
            "      5) Street (one of the two in the sixline) \u2014 up to 3 tries. Avoid numbers"
            " already hit during this ladder if possible.\n"
            "      6) Split in that street \u2014 up to 7 tries. Avoid numbers already hit during"
            " this ladder if possible.\n"
            "      7) Single from last split \u2014 up to 18 tries.\n"
            "\n"
            "    On ANY win \u2192 reset to Step 1.  \n"
            "    After a FULL 36-loss ladder \u2192 level_mult *= 5 and restart Step 1.  \n"
            "    Recovery: on any win where balance >= last_peak \u2192 set level_mult = 1 and"
            " reset to Step 1.\n"
            "\n"
            "    number:\n"
            "      ['ftw']          \u2192 follow the last non-zero High/Low\n"
            "      ['fixed-high']   \u2192 always High\n"
            "      ['fixed-low']    \u2192 always Low\n"
            "      0                \u2192 read APPDATA form via process_data(data)\n"
            "    "))


if __name__ == "__main__":
    unittest.main()
