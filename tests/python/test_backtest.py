"""The backtest: the live strategy on recorded results, session after session."""

import contextlib
import csv
import dataclasses
import io
import json
import os
import subprocess
import sys
import tempfile
import tracemalloc
import unittest
import xml.etree.ElementTree as ElementTree
from unittest import mock

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
sys.path.insert(0, DEMO_DIR)

# The demo's host modules must be loaded before the strategy binds its own.
import backtest  # noqa: E402
import casino_table  # noqa: E402
import Rovanti  # noqa: E402
import support  # noqa: E402
import svg_chart  # noqa: E402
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


def render_chart(report, tally):
    return svg_chart.render_svg(backtest.balance_chart(report, tally))


class SilentProgress:
    def show(self, spins):
        pass


def write_record(folder, text, name="record.txt"):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


def play(numbers, options):
    """The report, sessions and the table's spins of a backtest of `numbers`."""
    spins = []
    take_spins = casino_table.Table.take_spins

    def keep_spins(table):
        taken = take_spins(table)
        spins.extend(taken)
        return taken
    with tempfile.TemporaryDirectory() as folder, mock.patch.object(
            casino_table.Table, "take_spins", keep_spins):
        path = write_record(folder, "\n".join(map(str, numbers)) + "\n")
        args = backtest.parse_args([path, *options])
        record = backtest.read_record(path)
        sessions, tally = backtest.play_record(Vantor, record, args, SilentProgress())
        return backtest.build_report(record, args, sessions, tally), sessions, spins


class SessionsTest(unittest.TestCase):
    def test_sessions_follow_each_other_on_the_record(self):
        won = START_UP + [20]
        lost = START_UP + [0, 0]
        report, sessions, spins = play(HISTORY + won + lost, SMALL)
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
        self.assertEqual(len(spins), len(won + lost))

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
        report, sessions, _ = play(HISTORY + START_UP + [20] + START_UP + [0, 0]
                                   + START_UP + [0], SMALL)
        cut = sessions[-1]
        self.assertEqual((cut.first, cut.last, cut.spins, cut.stakes), (21, 23, 3, 1))
        self.assertEqual((cut.outcome, cut.strategy_balance, cut.end_balance), (
            "Unfinished", None, 99.0))
        self.assertEqual(Rovanti.current_table().stakes(), {})
        totals = report["totals"]
        self.assertEqual((totals["won"], totals["lost"], totals["unfinished"]), (1, 1, 1))
        self.assertEqual((totals["net"], totals["net_finished"]), (-2.0, -1.0))
        # Of the finished sessions only.
        self.assertEqual((totals["win_rate"], totals["average_net"]), (0.5, -0.5))

    def test_totals_agree_with_the_tables_own_accounting(self):
        with open(os.path.join(DEMO_DIR, "example_record.txt"), encoding="utf-8") as file:
            numbers = [int(line) for line in file if not line.startswith("#")]
        report, sessions, spins = play(numbers, [])
        totals = report["totals"]
        table_net = sum(spin.returned - sum(spin.stakes.values()) for spin in spins)
        self.assertEqual(round(totals["net"] * 100), table_net)
        self.assertEqual(totals["stakes"], sum(bool(spin.stakes) for spin in spins))
        self.assertEqual(sum(s.spins for s in sessions), len(spins))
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
        report, sessions, played = play(HISTORY + spins, WIDE)
        session = sessions[0]
        self.assertEqual(session.lost_ladders_at, [51, 87, 124])
        self.assertEqual((session.lost_ladders, session.longest_lost_run), (3, 2))
        self.assertEqual((session.largest_stake, session.deepest_step), (25.0, 7))
        stakes = [sum(spin.stakes.values()) for spin in played[2:]]
        self.assertEqual((stakes[35], stakes[36], stakes[72], stakes[73]),
                         (100, 500, 2500, 2500))
        self.assertEqual(report["totals"]["longest_lost_ladder_streak"], 2)
        drawdown = 36 * 1 + 36 * 5 + 36 * 25
        self.assertEqual(report["totals"]["worst_drawdown"], drawdown - 25)


class CommandTest(unittest.TestCase):
    def run_backtest(self, *arguments, module_dir=support.MODULE_DIR):
        environment = dict(os.environ, PYTHONPATH=module_dir)
        return subprocess.run([sys.executable, BACKTEST, *arguments], capture_output=True,
                              text=True, env=environment, timeout=120)

    def test_report_json_csv_and_chart(self):
        results = "# a comment\n" + ", ".join(map(str, HISTORY)) + "\n7 7 20\n7,7,0,0\n"
        with tempfile.TemporaryDirectory() as folder:
            path = write_record(folder, results)
            out = os.path.join(folder, "out")
            done = self.run_backtest(path, "--out", out, *SMALL)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(os.path.join(out, backtest.JSON_FILE), encoding="utf-8") as file:
                json_text = file.read()
            with open(os.path.join(out, backtest.REPORT_FILE), encoding="utf-8") as file:
                text = file.read()
            with open(os.path.join(out, backtest.CSV_FILE), encoding="utf-8", newline="") as file:
                rows = list(csv.DictReader(file))
            chart = ElementTree.parse(os.path.join(out, backtest.CHART_FILE)).getroot()
            args = backtest.parse_args([path, *SMALL])
            record = backtest.read_record(path)
            sessions, tally = backtest.play_record(Vantor, record, args, SilentProgress())
            in_memory = backtest.build_report(record, args, sessions, tally)
        # Written session by session, the JSON is the one json.dumps makes of it whole.
        self.assertEqual(json_text, json.dumps(in_memory, indent=2) + "\n")
        report = json.loads(json_text)
        self.assertEqual([(s["first_line"], s["last_line"]) for s in report["sessions"]],
                         [(3, 3), (4, 4)])
        self.assertEqual((report["totals"]["win_rate"], report["totals"]["average_net"]),
                         (0.5, -0.5))
        self.assertEqual([(row["number"], row["outcome"], row["net"], row["lost_ladders_at"])
                          for row in rows], [("1", "Won", "1.0", ""),
                                             ("2", "Table Limit", "-2.0", "")])
        self.assertEqual(list(rows[0]), [field.name for field in
                                         dataclasses.fields(backtest.Session)])
        self.assertIn(text, done.stdout)
        self.assertIn("Sessions: 2: 1 won at the goal, 1 lost at the loss limit (the strategy "
                      'names them "Table Limit")', text)
        self.assertIn("Win rate: 1 of 2 finished sessions reached the goal (50.0%); average "
                      "net -0.50 EUR per finished session", text)
        labels = [t.text for t in chart.iter(f"{SVG}text")]
        self.assertIn("Backtest of record.txt at Demo_Casino: 2 sessions, net -1.00 EUR", labels)
        for label in ("goal +1.00 EUR (101.00)", "start 100.00", "loss limit -2.00 EUR (98.00)"):
            self.assertIn(label, labels)
        ticks = [t.text for t in chart.iter(f"{SVG}text") if t.get("class") == "y-tick"]
        self.assertGreaterEqual(len(ticks), 3)
        self.assertTrue(all(tick.endswith(" EUR") for tick in ticks), ticks)
        boundaries = [line for line in chart.iter(f"{SVG}line")
                      if line.get("class") == "boundary"]
        self.assertEqual(len(boundaries), 1)
        lines = list(chart.iter(f"{SVG}polyline"))
        self.assertEqual([line.get("class") for line in lines], [None, None, "running-total"])
        # The running total starts at zero and steps at each session's end, on
        # a signed scale of its own.
        self.assertEqual(len(lines[2].get("points").split()), 3)
        totals = [t.text for t in chart.iter(f"{SVG}text") if t.get("class") == "total-tick"]
        self.assertIn("+0.0 EUR", totals)
        self.assertTrue(all(tick[0] in "+-" and tick.endswith(" EUR") for tick in totals))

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
            ("NUL bytes", b"1\n2\n3\x00\n", ":3: not a text file (it holds NUL bytes)"),
            ("CR line ends", "1\r2\r37\r", ":3: 37 is outside 0 to 36"),
            ("CRLF line ends", "1\r\n\r\n2\r\n37\r\n", ":4: 37 is outside 0 to 36"),
            ("CR then LF apart", "1\r\r\n37\n", ":3: 37 is outside 0 to 36"),
            ("other line breaks of str", "1\v2\f3\x1c4\u20285\x85\n37\n",
             ":2: 37 is outside 0 to 36"),
            ("header", "Result\n5\n", ":1: 'Result' is not a number; a header line must "
                                      "start with # to be read as a comment"),
            ("header below a blank line", "\n# from the casino\nspin, number\n5\n",
             ":3: 'spin' is not a number; a header line must start with # to be read as a "
             "comment"),
            ("many digits", "1\n" + "0" * 30 + "7\n", ":2: '00000000000000000000'... is "
                                                    "outside 0 to 36"),
            ("no line end", "7 " * (backtest.MAX_LINE // 2 + 1),
             f":1: a line longer than {backtest.MAX_LINE:,} bytes: a record has a line end "
             "after one or a few results"),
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

    def test_an_output_folder_that_cannot_be_made_stops_it_before_it_plays(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write_record(folder, "\n".join(map(str, HISTORY + START_UP)) + "\n")
            out = os.path.join(path, "out")
            # Without the built modules, a check after the play would not be reached.
            done = self.run_backtest(path, "--out", out, module_dir=folder)
            self.assertEqual((done.returncode, done.stdout), (1, ""))
            self.assertEqual(done.stderr, f"backtest: cannot write the report to {out}: "
                                          "Not a directory\n")
            self.assertEqual(os.listdir(folder), ["record.txt"])

    def test_help_shows_every_default(self):
        helps = support.option_helps(self.run_backtest("--help").stdout)
        self.assertEqual(len(helps), 11)
        for option, text in helps.items():
            with self.subTest(option):
                self.assertIn("(default: ", text)


class OptionsTest(unittest.TestCase):
    def test_bad_options_are_refused_with_the_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            a_file = write_record(folder, "1\n")
            cases = [
                # options, the error argparse reports
                (["--goal", "inf"], "argument --goal: 'inf' is not a finite amount"),
                (["--goal", "-5"], "argument --goal: '-5' is not a positive amount"),
                (["--loss-limit", "0"], "argument --loss-limit: '0' is not a positive amount"),
                (["--loss-limit", "nan"], "argument --loss-limit: 'nan' is not a finite amount"),
                (["--balance", "-100"], "argument --balance: '-100' is not a positive amount"),
                (["--balance", "1e307"], "argument --balance: '1e307' is not an amount in "
                                         "whole cents"),
                (["--base-unit", "0"], "argument --base-unit: '0' is not a positive amount"),
                (["--base-unit", "0.3"], "--base-unit must be one of the table's chips"),
                (["--chips", "0.1,inf"], "argument --chips: 'inf' is not a finite amount; chips "
                                         "are positive amounts in whole cents, e.g. 0.1,0.5,1"),
                (["--chips", "0.1,-1"], "argument --chips: '-1' is not a positive amount"),
                (["--chips", "0.1,0.255"], "argument --chips: '0.255' is not an amount in "
                                           "whole cents"),
                (["--limits", "even_chance=0"], "argument --limits: even_chance: '0' is not a "
                                                "positive amount"),
                (["--limits", "split=nan"], "argument --limits: split: 'nan' is not a finite "
                                            "amount"),
                (["--limits", "split=ten"], "argument --limits: split: 'ten' is not a number"),
                (["--limits", "splits=10"], "argument --limits: 'splits' is not a limit kind"),
                (["--out", a_file], f"--out {a_file} is a file, not a folder"),
            ]
            for options, error in cases:
                with self.subTest(options=options):
                    stderr = io.StringIO()
                    with self.assertRaises(SystemExit) as exit, contextlib.redirect_stderr(
                            stderr):
                        backtest.parse_args([a_file, *options])
                    self.assertEqual(exit.exception.code, 2)
                    self.assertIn(f": error: {error}", stderr.getvalue())

    def test_good_amounts_pass(self):
        args = backtest.parse_args(["r.txt", "--chips", "0.5,1,25", "--base-unit", "25",
                                    "--limits", "split=99.5,even_chance=2000", "--goal", "0.01"])
        self.assertEqual((args.chips, args.limits, args.goal, args.base_unit),
                         ((0.5, 1, 25), {"split": 99.5, "even_chance": 2000}, 0.01, 25.0))


class StreamTest(unittest.TestCase):
    class Endless(io.RawIOBase):
        """A stream that never ends, of `pattern` over and over."""

        def __init__(self, pattern):
            self._pattern = pattern
            self._at = 0

        def readable(self):
            return True

        def readinto(self, buffer):
            repeated = self._pattern * (len(buffer) // len(self._pattern) + 2)
            start = self._at % len(self._pattern)
            buffer[:] = repeated[start:start + len(buffer)]
            self._at += len(buffer)
            return len(buffer)

    def test_an_endless_stream_is_refused(self):
        cases = [
            ("zeros", b"\0", ":1: not a text file (it holds NUL bytes)"),
            ("no line end", b"17, ", f":1: a line longer than {backtest.MAX_LINE:,} bytes"),
            ("not UTF-8", "\u00e9".encode("latin-1"), ":1: not a text file (UTF-8)"),
            ("UTF-8 cut by a chunk", "\u20ac".encode(), ":1: a line longer than"),
        ]
        for name, pattern, message in cases:
            with self.subTest(name), self.assertRaises(backtest.RecordError) as refused:
                backtest.check_record(io.BufferedReader(self.Endless(pattern)), "endless")
            self.assertTrue(str(refused.exception).startswith("endless" + message),
                            refused.exception)
        with self.assertRaises(backtest.RecordError) as refused:
            backtest.read_record("/dev/zero")
        self.assertEqual(str(refused.exception), "/dev/zero:1: not a text file (it holds NUL "
                                                 "bytes)")

    def test_line_ends_split_across_chunks_count_once(self):
        data = b"1\r\n2\r\n\r\n3\r4\n\n5\r"
        for chunk in range(1, 6):
            with self.subTest(chunk=chunk), mock.patch.object(backtest, "CHUNK", chunk):
                reader = backtest.RecordReader(io.BytesIO(data), "chunks")
                self.assertEqual(list(reader), [(1, 1), (2, 2), (3, 4), (4, 5), (5, 7)])
                self.assertEqual(reader.line, 7)

    def test_reading_a_long_record_keeps_its_memory_flat(self):
        def peak_of(count):
            lines = (b"%d\n" % (i % 37) for i in range(count))

            class Generated(io.RawIOBase):
                def readable(self):
                    return True

                def readinto(self, buffer):
                    data = b"".join(line for _, line in zip(range(len(buffer) // 3), lines))
                    buffer[:len(data)] = data
                    return len(data)
            tracemalloc.start()
            try:
                counted = backtest.check_record(io.BufferedReader(Generated()), "generated")
                return tracemalloc.get_traced_memory()[1]
            finally:
                tracemalloc.stop()
                self.assertEqual(counted, (count, count))

        short, long = peak_of(100_000), peak_of(400_000)
        # The 300,000 lines more are 1 MB as text, and kept as Python numbers
        # with their lines, 5 MB; what a chunk's lines take varies a little.
        self.assertLess(long - short, 500_000)

    def test_playing_a_long_record_keeps_its_memory_flat(self):
        # Each session wins at its first stake; the record's length decides
        # how many sessions it plays, and nothing else should grow with it.
        # At 96 and 384 sessions the chart's bars and running total, cut
        # down to 64 runs, are at the same count of runs.
        def peak_of(sessions):
            with tempfile.TemporaryDirectory() as folder:
                path = write_record(folder, "\n".join(
                    map(str, HISTORY + (START_UP + [20]) * sessions)) + "\n")
                args = backtest.parse_args([path, *SMALL])
                record = backtest.read_record(path)
                tally = backtest.Tally(args)
                tracemalloc.start()
                try:
                    for _ in backtest.play_sessions(Vantor, record, args, SilentProgress(),
                                                    tally):
                        pass
                    peak = tracemalloc.get_traced_memory()[1]
                finally:
                    tracemalloc.stop()
            self.assertEqual(tally.sessions, sessions)
            return peak, tally, backtest.build_report(record, args, [], tally)

        with mock.patch.object(backtest, "BARS", 64), mock.patch.object(
                svg_chart, "OUTLINE_RUNS", 64):
            short, _, _ = peak_of(96)
            long, tally, report = peak_of(384)
        # Every spin kept would take about 280 kB more; the rest varies by a
        # few tens of kB on a loaded machine.
        self.assertLess(long - short, 120_000)
        self.assertEqual((len(tally.bars), tally.bar_width), (48, 8))
        chart = ElementTree.fromstring(render_chart(report, tally))
        self.assertEqual(len([c for c in chart.iter(f"{SVG}circle")
                              if c.get("class") == "bar-end"]), 48)
        self.assertEqual(list(chart.iter(f"{SVG}polyline"))[0].get("class"), "running-total")
        self.assertIn("bar: lowest to highest of 8 sessions",
                      [t.text for t in chart.iter(f"{SVG}text")])


class OutputTest(unittest.TestCase):
    def test_a_failed_write_leaves_no_file(self):
        for new_folder in (False, True):
            with self.subTest(new_folder=new_folder), tempfile.TemporaryDirectory() as folder:
                out = os.path.join(folder, "out") if new_folder else folder
                with self.assertRaises(TypeError), backtest.Outputs(
                        out, ["a.txt", "b.txt"]) as outputs:
                    outputs["a.txt"].write("whole")
                    outputs["b.txt"].write(None)
                self.assertEqual(os.listdir(folder), [])
                with backtest.Outputs(out, ["a.txt"]) as outputs:
                    outputs["a.txt"].write("whole")
                with open(os.path.join(out, "a.txt"), encoding="utf-8") as file:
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
