"""The demo's story of a session: its spin log, closing line, options and chart."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

import support

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
sys.path.insert(0, DEMO_DIR)

import ladder_story  # noqa: E402
import svg_chart  # noqa: E402
from casino_table import Spin  # noqa: E402

RUN_DEMO = os.path.join(DEMO_DIR, "run_demo.py")
SVG = "{http://www.w3.org/2000/svg}"
SPIN = re.compile(r"spin +(\d+) .*stake +([\d.]+) .*balance +([\d.]+) +(won|lost) +([\d.]+)"
                  r"(?:  \| (.*))?$")


def run_demo_process(*arguments):
    environment = dict(os.environ, PYTHONPATH=support.MODULE_DIR)
    return subprocess.run([sys.executable, RUN_DEMO, *arguments], capture_output=True,
                          text=True, env=environment, timeout=300)


def run_demo(*arguments):
    done = run_demo_process(*arguments)
    if done.returncode:
        raise AssertionError(done.stderr)
    return done.stdout


class SessionStoryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Seed 10 loses two ladders and stops at the loss limit.
        cls.folder = tempfile.TemporaryDirectory()
        cls.log = run_demo("--sections", "live", "--seed", "10", "--out", cls.folder.name)
        cls.chart = ElementTree.parse(os.path.join(cls.folder.name, "live_stats.svg")).getroot()
        cls.plays = [SPIN.search(line) for line in cls.log.splitlines()
                     if SPIN.search(line)]

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def texts(self, css_class=None):
        return [t.text for t in self.chart.iter(f"{SVG}text")
                if css_class is None or t.get("class") == css_class]

    def test_amounts_won_and_lost_are_net(self):
        self.assertGreater(len(self.plays), 100)
        for before, play in zip(self.plays, self.plays[1:]):
            change = round(float(play[3]) - float(before[3]), 2)
            self.assertEqual(change, float(play[5]) * (1 if play[4] == "won" else -1),
                             play[0])

    def test_lost_ladders_are_marked_where_the_stakes_jump(self):
        lost = [i for i, play in enumerate(self.plays) if "LADDER LOST" in (play[6] or "")]
        self.assertEqual(len(lost), 2)
        for i in lost:
            self.assertEqual(float(self.plays[i + 1][2]), 5 * float(self.plays[i][2]))
        jumps = [i for i, (a, b) in enumerate(zip(self.plays, self.plays[1:]))
                 if float(b[2]) > float(a[2])]
        self.assertEqual(jumps, lost)
        resets = [play for play in self.plays if play[4] == "won"]
        self.assertTrue(all("ladder reset" in play[6] for play in resets))
        self.assertIn("2 lost ladders", self.log)
        self.assertEqual(len([c for c in self.chart.iter(f"{SVG}circle")
                              if c.get("class") == "marker"]), 2)

    def test_the_closing_line_and_the_title_tell_the_stop(self):
        self.assertRegex(self.log, r"\nWhy: Table Limit, because the next stake, 2\.50 at step "
                                   r"\d, would have taken the balance from [\d.]+ to [\d.]+, "
                                   r"below the loss limit's floor of 50\.00 \(100\.00 - 50\.00\)")
        self.assertIn("Vantor at Demo_Casino / Demo European: Table Limit (stopped at the loss "
                      "limit)", self.texts("title"))

    def test_the_chart_has_ticks_levels_and_room(self):
        ticks = self.texts("y-tick")
        self.assertGreaterEqual(len(ticks), 4)
        self.assertTrue(all(tick.endswith(" EUR") for tick in ticks), ticks)
        self.assertEqual(self.texts("level-label"),
                         ["goal +10.00 EUR (110.00)", "start 100.00",
                          "loss limit -50.00 EUR (50.00)"])
        axis = [line for line in self.chart.iter(f"{SVG}line") if line.get("y1") == line.get("y2")
                and line.get("stroke") == "black"][0]
        last_x = float(self.chart.find(f"{SVG}polyline").get("points").split()[-1].split(",")[0])
        self.assertLess(last_x, float(axis.get("x2")) - 10)


def after_a_lost_ladder(win_balance):
    """The ladder of a session from 100.00 at unit 1.00 that loses a whole
    ladder (the stakes go up five times), then wins, ending at `win_balance`."""
    kind_of_step = {step: kind for kind, step in ladder_story.STEP_OF_KIND.items()}
    watch = ladder_story.LadderWatch(1, 100)
    balance = 10000
    while not watch.lost_ladders:
        stake = ladder_story.to_cents(watch.next_stake())
        balance -= stake
        watch.follow(Spin(len(watch.plays), 0, {(kind_of_step[watch.stage],): stake}, 0,
                          balance))
    stake = ladder_story.to_cents(watch.next_stake())
    watch.follow(Spin(len(watch.plays), 8, {(kind_of_step[watch.stage],): stake}, 2 * stake,
                      round(win_balance * 100)))
    return watch


class WhyStoppedTest(unittest.TestCase):
    def test_each_stop_at_its_edge_and_a_cent_either_side(self):
        # A session from 100.00 with goal 10.00 and loss limit 50.00: the goal
        # at 110.00, the floor at 50.00, the next stake 1.00 on an even chance
        # (5.00 after a lost ladder, until a win reaches the peak of 100.00).
        fresh = ladder_story.LadderWatch(1, 100)
        cases = [
            # what, balance, even-chance limit, watch, (reason, words of its text)
            ("goal", 110.0, 1000, fresh, ("goal", "reached the goal")),
            ("goal", 109.99, 1000, fresh, ("not placed", "could not be placed")),
            ("goal", 110.01, 1000, fresh, ("goal", "reached the goal")),
            ("floor", 50.0, 1000, fresh, ("loss limit", "would have taken")),
            ("floor", 49.99, 1000, fresh, ("loss limit", "fell below")),
            ("floor", 50.01, 1000, fresh, ("loss limit", "would have taken")),
            ("next stake to the floor", 51.0, 1000, fresh, ("not placed", "could not")),
            ("next stake to the floor", 50.99, 1000, fresh, ("loss limit", "would have taken")),
            ("next stake to the floor", 51.01, 1000, fresh, ("not placed", "could not")),
            ("table limit", 100.0, 1, fresh, ("not placed", "could not be placed")),
            ("table limit", 100.0, 0.99, fresh, ("table limit", "is over the table's")),
            ("table limit", 100.0, 1.01, fresh, ("not placed", "could not be placed")),
            ("win at the peak", 100.0, 2, after_a_lost_ladder(100.0), ("not placed", "1.00")),
            ("win at the peak", 100.0, 2, after_a_lost_ladder(99.99), ("table limit", "5.00")),
            ("win at the peak", 100.0, 2, after_a_lost_ladder(100.01), ("not placed", "1.00")),
        ]
        for what, balance, limit, watch, (reason, words) in cases:
            with self.subTest(what, balance=balance, limit=limit,
                              peak_win=watch.plays[-1].spin.balance if watch.plays else None):
                stop = ladder_story.why_stopped(balance, 100.0, 10.0, 50.0, watch,
                                                {"even_chance": limit})
                self.assertEqual(stop.reason, reason, stop.text)
                self.assertIn(words, stop.text)


class OptionsTest(unittest.TestCase):
    def test_help_shows_the_defaults(self):
        helps = support.option_helps(run_demo("--help"))
        self.assertEqual(len(helps), 10)
        for option, text in helps.items():
            with self.subTest(option):
                self.assertIn("(default: ", text)

    def test_bad_options_are_refused_before_anything_runs(self):
        cases = [
            # options, the error argparse reports
            (["--balance", "100.005"], "argument --balance: '100.005' is not an amount in "
                                       "whole cents"),
            (["--base-unit", "0.3"], "--base-unit must be one of the table's chips"),
            (["--base-unit", "nan"], "argument --base-unit: 'nan' is not a finite amount"),
            (["--goal", "inf"], "argument --goal: 'inf' is not a finite amount"),
            (["--goal", "-5"], "argument --goal: '-5' is not a positive amount: the least is "
                               "0.01, as amounts are rounded to cents"),
            (["--loss-limit", "0.004"], "argument --loss-limit: '0.004' is not a positive "
                                        "amount"),
            (["--balance", "0"], "argument --balance: '0' is not a positive amount"),
            (["--goal", "ten"], "argument --goal: 'ten' is not a number"),
        ]
        for options, error in cases:
            with self.subTest(options=options):
                done = run_demo_process("--sections", "live", *options)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertIn(f"run_demo.py: error: {error}", done.stderr)
                self.assertNotIn("Traceback", done.stderr)

    def test_the_offline_figures_score_the_unit_played_and_say_what_they_measure(self):
        with tempfile.TemporaryDirectory() as folder:
            log = run_demo("--sections", "offline", "--base-unit", "0.5", "--out", folder)
        self.assertRegex(log, r"Vantor_Percentage\(0\.5\), the unit played \(--base-unit\) -> "
                              r"\d+\.\d\d%\nThese figures measure the simulator's scheme")
        self.assertIn("27-step progression, not the seven-step ladder", " ".join(log.split()))


class WrongInterpreterTest(unittest.TestCase):
    def test_another_python_is_told_to_run_cpython_3_12_and_nothing_is_written(self):
        other = shutil.which("python3")
        version = subprocess.run([other, "-c", "import sys; print(sys.version_info[:2])"],
                                 capture_output=True, text=True).stdout if other else ""
        if not other or version.strip() == "(3, 12)":
            self.skipTest("no python3 other than 3.12 on PATH")
        record = os.path.join(DEMO_DIR, "example_record.txt")
        scripts = [("run_demo.py", []), ("backtest.py", [record])]
        for script, arguments in scripts:
            with self.subTest(script), tempfile.TemporaryDirectory() as scratch:
                environment = dict(os.environ, PYTHONPATH=support.MODULE_DIR, TMPDIR=scratch)
                done = subprocess.run([other, os.path.join(DEMO_DIR, script), *arguments],
                                      capture_output=True, text=True, env=environment,
                                      cwd=scratch, timeout=300)
                self.assertEqual(done.returncode, 1)
                self.assertIn("built for CPython 3.12", done.stderr)
                self.assertIn(f"PYTHONPATH={support.MODULE_DIR} python3.12", done.stderr)
                self.assertNotIn("not importable", done.stderr)
                self.assertEqual(os.listdir(scratch), [])


class ChartTest(unittest.TestCase):
    def render(self, **extra):
        chart = svg_chart.Chart(title="t", x_label="x", currency="EUR",
                                stretches=[[(0, 100), (10, 120), (20, 90)]], **extra)
        return ElementTree.fromstring(svg_chart.render_svg(chart))

    def test_levels_stand_at_their_ticks(self):
        root = self.render(levels=[svg_chart.Level(110, "goal 110", "green")])
        grid = {t.text: float(t.get("y")) for t in root.iter(f"{SVG}text")
                if t.get("class") == "y-tick"}
        level = [line for line in root.iter(f"{SVG}line") if line.get("class") == "level"][0]
        # A tick's label sits 4 pixels below its line.
        self.assertAlmostEqual(float(level.get("y1")), grid["110 EUR"] - 4, places=1)

    def test_a_running_total_has_a_scale_of_its_own(self):
        root = self.render(running_total=[(0, 0), (10, -1000), (20, -400)])
        balance_ticks = [float(t.text.split()[0]) for t in root.iter(f"{SVG}text")
                         if t.get("class") == "y-tick"]
        self.assertGreaterEqual(min(balance_ticks), 80)
        totals = [t.text for t in root.iter(f"{SVG}text") if t.get("class") == "total-tick"]
        self.assertEqual((totals[0], totals[-1]), ("-1000 EUR", "+0 EUR"))

    def test_long_series_are_thinned_to_what_shows(self):
        # One spike up and one down in 100,000 points: both must stay, at the
        # pixels a chart of the extremes alone puts them.
        spins = [(x, 100 + (x % 7) / 10) for x in range(100_000)]
        spins[33_333], spins[66_666] = (33_333, 150), (66_666, 50)
        extremes = [spins[0], spins[33_333], spins[66_666], spins[-1]]
        thinned, reference = (self.polyline(series) for series in (spins, extremes))
        self.assertLess(len(thinned), 4 * svg_chart.WIDTH)
        for pick in (min, max):
            self.assertEqual(pick(y for _, y in thinned), pick(y for _, y in reference))
        self.assertEqual(thinned[-1], reference[-1])
        self.assertEqual(len(self.polyline(spins[:3])), 3)

    def test_an_outline_keeps_a_long_series_bounded_with_its_extremes(self):
        series = [(x, (x * 7919) % 1000) for x in range(50_000)]
        series[12_345] = (12_345, -5)
        series[40_000] = (40_000, 2000)
        outline = svg_chart.Outline()
        for x, y in series:
            outline.add(x, y)
        points = outline.points()
        self.assertLessEqual(len(points), 4 * svg_chart.OUTLINE_RUNS)
        self.assertEqual(points, sorted(set(points)))
        for kept in (series[0], series[12_345], series[40_000], series[-1]):
            self.assertIn(kept, points)
        self.assertTrue(set(points) <= set(series))
        short = svg_chart.Outline()
        for x, y in series[:5]:
            short.add(x, y)
        self.assertEqual(short.points(), series[:5])

    def polyline(self, series):
        chart = svg_chart.Chart(title="t", x_label="x", currency="EUR", stretches=[series])
        root = ElementTree.fromstring(svg_chart.render_svg(chart))
        return [tuple(map(float, point.split(",")))
                for point in root.find(f"{SVG}polyline").get("points").split()]


if __name__ == "__main__":
    unittest.main()
