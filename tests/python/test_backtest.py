"""The backtest: the live strategy on recorded results, session after session."""

import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
sys.path.insert(0, DEMO_DIR)

# The demo's host modules must be loaded before the strategy binds its own.
import backtest  # noqa: E402
import support  # noqa: E402
import Vantor  # noqa: E402

BACKTEST = os.path.join(DEMO_DIR, "backtest.py")
SVG = "{http://www.w3.org/2000/svg}"
HISTORY = [5] * 13
START_UP = [7, 7]  # two spins the strategy watches before its first stake
# Base unit 1, goal 1, loss limit 2, always High: a High number wins the
# goal at once, a zero loses at every step.
SMALL = ["--base-unit", "1", "--balance", "100", "--goal", "1", "--loss-limit", "2",
         "--mode", "fixed-high"]
WIDE = ["--base-unit", "1", "--balance", "10000", "--goal", "1", "--loss-limit", "10000",
        "--mode", "fixed-high"]


class SilentProgress:
    def show(self, spins):
        pass


def write_record(folder, text, name="record.txt"):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


def play(numbers, options):
    """The report, sessions and table of a backtest of `numbers`."""
    with tempfile.TemporaryDirectory() as folder:
        path = write_record(folder, "\n".join(map(str, numbers)) + "\n")
        args = backtest.parse_args([path, *options])
        record = backtest.read_record(path)
        sessions, table = backtest.play_record(Vantor, record, args, SilentProgress())
        return backtest.build_report(record, args, sessions, table), sessions, table


class SessionsTest(unittest.TestCase):
    def test_sessions_follow_each_other_on_the_record(self):
        won = START_UP + [20]
        lost = START_UP + [0, 0]
        report, sessions, table = play(HISTORY + won + lost, SMALL)
        self.assertEqual(
            [(s.first, s.last, s.spins, s.stakes, s.outcome, s.stopped_by, s.end_balance)
             for s in sessions],
            [(14, 16, 3, 1, "Won", "goal", 101.0),
             (17, 20, 4, 2, "Table Limit", "loss limit", 98.0)])
        self.assertEqual([s.strategy_balance for s in sessions], [101.0, 98.0])
        totals = report["totals"]
        self.assertEqual((totals["won"], totals["lost"], totals["unfinished"], totals["net"]),
                         (1, 1, 0, -1.0))
        self.assertEqual(totals["strategy_table_mismatches"], 0)
        # The second session's fall counts from the first one's gain: from
        # +1.00 at result 16 down to -1.00 at result 20.
        self.assertEqual((totals["worst_drawdown"], totals["worst_drawdown_at"]), (2.0, 20))
        self.assertEqual(len(table.spins), len(won + lost))

    def test_each_stop_is_told_apart(self):
        cases = [
            # name, record after the history, options, (outcome, stopped by, result)
            ("goal", START_UP + [20], SMALL, ("Won", "goal", "won")),
            ("loss limit", START_UP + [0, 0], SMALL, ("Table Limit", "loss limit", "lost")),
            ("table limit", START_UP + [0] * 36, WIDE + ["--limits", "even_chance=2"],
             ("Table Limit", "table limit", "table limit")),
            ("tied", START_UP, SMALL[:-4] + ["--loss-limit", "0.5"],
             ("Tied", "loss limit", "tied")),
            ("record end", START_UP + [0, 0], WIDE,
             ("Unfinished", "end of record", "unfinished")),
        ]
        for name, spins, options, expected in cases:
            with self.subTest(name):
                report, sessions, _ = play(HISTORY + spins, options)
                first = sessions[0]
                self.assertEqual((first.outcome, first.stopped_by, first.result), expected)
                self.assertEqual(report["totals"][first.result], 1)

    def test_a_session_cut_short_gets_its_pending_stake_back(self):
        # The third session loses its first stake; the record ends while its
        # second stake waits for a spin.
        report, sessions, table = play(HISTORY + START_UP + [20] + START_UP + [0, 0]
                                       + START_UP + [0], SMALL)
        cut = sessions[-1]
        self.assertEqual((cut.first, cut.last, cut.spins, cut.stakes), (21, 23, 3, 1))
        self.assertEqual((cut.outcome, cut.strategy_balance, cut.end_balance), (
            "Unfinished", None, 99.0))
        self.assertEqual(table.stakes(), {})
        totals = report["totals"]
        self.assertEqual((totals["won"], totals["lost"], totals["unfinished"]), (1, 1, 1))
        self.assertEqual((totals["net"], totals["net_finished"]), (-2.0, -1.0))

    def test_totals_agree_with_the_tables_own_accounting(self):
        with open(os.path.join(DEMO_DIR, "example_record.txt"), encoding="utf-8") as file:
            numbers = [int(line) for line in file if not line.startswith("#")]
        report, sessions, table = play(numbers, [])
        totals = report["totals"]
        table_net = sum(spin.returned - sum(spin.stakes.values()) for spin in table.spins)
        self.assertEqual(round(totals["net"] * 100), table_net)
        self.assertEqual(totals["stakes"], sum(bool(spin.stakes) for spin in table.spins))
        self.assertEqual(sum(s.spins for s in sessions), len(table.spins))
        # Each session starts where the one before ended, and all but the last finished.
        self.assertEqual([s.first for s in sessions[1:]], [s.last + 1 for s in sessions[:-1]])
        self.assertEqual(sessions[-1].last, len(numbers))
        finished = [s for s in sessions if s.strategy_balance is not None]
        self.assertEqual([s.strategy_balance for s in finished],
                         [s.end_balance for s in finished])
        self.assertGreaterEqual(len(finished), 5)
        # The ladder's rules foresee every stake the strategy placed.
        self.assertEqual(totals["unforeseen_stakes"], 0)
        self.assertGreater(totals["lost_ladders"], 0)


class LadderTest(unittest.TestCase):
    def test_lost_ladders_raise_the_stakes_and_make_a_streak(self):
        # 72 zeros lose two ladders in a row; a win at level 25 stays below
        # the peak, and 36 zeros more lose a third ladder.
        spins = START_UP + [0] * 72 + [20] + [0] * 36
        report, sessions, table = play(HISTORY + spins, WIDE)
        session = sessions[0]
        self.assertEqual(session.lost_ladders_at, [51, 87, 124])
        self.assertEqual((session.lost_ladders, session.longest_lost_run), (3, 2))
        self.assertEqual((session.largest_stake, session.deepest_step), (25.0, 7))
        stakes = [sum(spin.stakes.values()) for spin in table.spins[2:]]
        self.assertEqual((stakes[35], stakes[36], stakes[72], stakes[73]),
                         (100, 500, 2500, 2500))
        self.assertEqual(report["totals"]["longest_lost_ladder_streak"], 2)
        drawdown = 36 * 1 + 36 * 5 + 36 * 25
        self.assertEqual(report["totals"]["worst_drawdown"], drawdown - 25)


class CommandTest(unittest.TestCase):
    def run_backtest(self, *arguments):
        environment = dict(os.environ, PYTHONPATH=support.MODULE_DIR)
        return subprocess.run([sys.executable, BACKTEST, *arguments], capture_output=True,
                              text=True, env=environment, timeout=120)

    def test_report_json_and_chart(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write_record(folder, "# a comment\n" + ", ".join(map(str, HISTORY))
                                + "\n7 7 20\n7,7,0,0\n")
            out = os.path.join(folder, "out")
            done = self.run_backtest(path, "--out", out, *SMALL)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(os.path.join(out, backtest.JSON_FILE), encoding="utf-8") as file:
                report = json.load(file)
            with open(os.path.join(out, backtest.REPORT_FILE), encoding="utf-8") as file:
                text = file.read()
            chart = ElementTree.parse(os.path.join(out, backtest.CHART_FILE)).getroot()
        self.assertEqual([(s["first_line"], s["last_line"]) for s in report["sessions"]],
                         [(3, 3), (4, 4)])
        self.assertIn(text, done.stdout)
        self.assertIn("Sessions: 2: 1 won at the goal, 1 lost at the loss limit", text)
        labels = [t.text for t in chart.iter(f"{SVG}text")]
        self.assertIn("Backtest of record.txt at Demo_Casino: 2 sessions, net -1.00 EUR", labels)
        for label in ("goal 101.00", "start 100.00", "loss limit 98.00"):
            self.assertIn(label, labels)
        ticks = [t.text for t in chart.iter(f"{SVG}text") if t.get("class") == "y-tick"]
        self.assertGreaterEqual(len(ticks), 3)
        self.assertTrue(all(tick.endswith(" EUR") for tick in ticks), ticks)
        boundaries = [line for line in chart.iter(f"{SVG}line")
                      if line.get("class") == "boundary"]
        self.assertEqual(len(boundaries), 1)
        self.assertEqual(len(list(chart.iter(f"{SVG}polyline"))), 2)

    def test_the_worst_drawdown_and_where_it_is_reached(self):
        won = START_UP + [20]  # +1 at its third result
        lost = START_UP + [0, 0]  # -1, then -2 at its fourth
        cases = [
            # The fall of 2 from the record's start, at result 17, and again
            # from +1 at result 26 down to result 30: the first counts.
            ("same fall twice", lost + won * 3 + lost, (2.0, 17)),
            # From +1 at result 16 on, over a session boundary, down to -3.
            ("across sessions", won + lost * 2, (4.0, 24)),
        ]
        for name, spins, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path = write_record(folder, " ".join(map(str, HISTORY + spins)))
                out = os.path.join(folder, "out")
                done = self.run_backtest(path, "--out", out, *SMALL)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(os.path.join(out, backtest.JSON_FILE), encoding="utf-8") as file:
                    totals = json.load(file)["totals"]
                self.assertEqual((totals["worst_drawdown"], totals["worst_drawdown_at"]),
                                 expected)
                self.assertIn(f"Worst drawdown: {expected[0]:.2f} EUR", done.stdout)
                self.assertIn(f"(at result {expected[1]})", done.stdout)

    def test_bad_records_name_the_file_and_line_and_write_nothing(self):
        cases = [
            ("out of range", "1\n2\n37\n", ":3: 37 is outside 0 to 36"),
            ("negative", "1, -1\n", ":1: -1 is outside 0 to 36"),
            ("text", "# spins\n1 2\n3 x7\n", ":3: 'x7' is not a number"),
            ("fraction", "1\n2.5\n", ":2: '2.5' is not a number"),
            ("empty", "", ":1: the record holds no results"),
            ("comments only", "# nothing\n# yet\n", ":2: the record holds no results"),
            ("too short", "1 2 3\n4 5 6 7 8 9 10\n11 12 13\n",
             ":3: the record ends after 13 results, but the table needs 13 for its history "
             "and at least one more to play"),
            ("not text", b"1\n2\n\xff\xfe\n", ":3: not a text file (UTF-8)"),
        ]
        for name, content, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "spins.txt")
                with open(path, "wb") as file:
                    file.write(content if isinstance(content, bytes) else content.encode())
                out = os.path.join(folder, "out")
                done = self.run_backtest(path, "--out", out)
                self.assertEqual(done.returncode, 1)
                self.assertEqual(done.stderr, f"backtest: {path}{message}\n")
                self.assertFalse(os.path.exists(out))

    def test_a_missing_record_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "no-such-record.txt")
            done = self.run_backtest(path, "--out", os.path.join(folder, "out"))
            self.assertEqual(done.returncode, 1)
            self.assertEqual(done.stderr, f"backtest: {path}: cannot read the record: "
                                          "No such file or directory\n")
            self.assertEqual(os.listdir(folder), [])

    def test_help_shows_every_default(self):
        helps = support.option_helps(self.run_backtest("--help").stdout)
        self.assertEqual(len(helps), 11)
        for option, text in helps.items():
            with self.subTest(option):
                self.assertIn("(default: ", text)


class OutputTest(unittest.TestCase):
    def test_a_failed_write_leaves_no_file(self):
        with tempfile.TemporaryDirectory() as folder:
            with self.assertRaises(TypeError):
                backtest.write_outputs(folder, {"a.txt": "whole", "b.txt": None})
            self.assertEqual(os.listdir(folder), [])
            backtest.write_outputs(folder, {"a.txt": "whole"})
            with open(os.path.join(folder, "a.txt"), encoding="utf-8") as file:
                self.assertEqual(file.read(), "whole")

    def test_progress_shows_only_on_a_terminal(self):
        for terminal in (True, False):
            with self.subTest(terminal=terminal):
                stream = io.StringIO()
                stream.isatty = lambda: terminal
                progress = backtest.Progress(200, stream)
                progress.show(50)
                progress.done()
                self.assertEqual("50 of 200 spins played (25%)" in stream.getvalue(), terminal)


if __name__ == "__main__":
    unittest.main()
