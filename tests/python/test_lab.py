"""The lab on its own wheel and its command line: the same sessions for a
seed on any number of threads, failures and Ctrl-C out of native threads, and
the figures and files a player reads."""

import array
import csv
import json
import os
import subprocess
import sys
import tempfile
import unittest

import support

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
sys.path.insert(0, DEMO_DIR)

import odds  # noqa: E402
import Vantor_lab  # noqa: E402

ODDS = os.path.join(DEMO_DIR, "odds.py")


def setting(**changes):
    args = odds.parse_args([])
    (base,) = odds.settings_grid(args)
    return {**base, **changes}


def run_odds(*options):
    environment = dict(os.environ, PYTHONPATH=support.MODULE_DIR)
    # Two threads: the other tests run beside these.
    return subprocess.run([sys.executable, ODDS, "--threads", "2", *options],
                          capture_output=True, text=True,
                          env=environment, timeout=600)


class WheelTest(unittest.TestCase):
    def test_a_seed_plays_the_same_sessions_on_any_number_of_threads(self):
        settings = [setting(), setting(goal=30.0, plan="doubles")]
        one = Vantor_lab.play_wheel(settings, 300, 11, 100000, 1)
        many = Vantor_lab.play_wheel(settings, 300, 11, 100000, 3)
        self.assertEqual(one, many)
        # Each setting on the same streams: the first alone plays as before,
        # and twice over plays twice the same.
        self.assertEqual(Vantor_lab.play_wheel(settings[:1] * 2, 300, 11, 100000, 3),
                         one[:1] * 2)
        self.assertNotEqual(Vantor_lab.play_wheel(settings, 300, 12, 100000, 3), one)

    def test_sessions_end_as_their_settings_make_them(self):
        cases = [
            # (changes, the stop every session must end with: 0 goal ... 4 unfinished)
            ({"goal": 0.0}, 0),
            ({"limits": [50, 100, 150, 200, 300, 500, 0.05]}, 2),
            ({"loss_limit": 0.05}, 1),
        ]
        for changes, stop in cases:
            with self.subTest(**changes):
                stops, outcomes, nets, spins, _ = Vantor_lab.play_wheel(
                    [setting(**changes)], 50, 1, 100000, 2)[0]
                self.assertEqual(set(stops), {stop})
                # No stake was placed: two spins watched, nothing won or lost.
                self.assertEqual(set(array.array("q", spins)), {2})
                self.assertEqual(set(array.array("q", nets)), {0})
        stops, outcomes, nets, spins, _ = Vantor_lab.play_wheel(
            [setting(loss_limit=1e6, goal=1e6)], 20, 1, 500, 4)[0]
        self.assertEqual(set(stops), {4})
        self.assertEqual(set(outcomes), {4})
        self.assertEqual(set(array.array("q", spins)), {500})

    def test_a_failure_in_a_native_thread_reaches_the_caller(self):
        # 1.00 cannot be built greedily from 0.70 and 0.20: a raised level fails.
        broken = setting(base_unit=0.2, chips=[70, 20])
        with self.assertRaisesRegex(ValueError, "cannot be built"):
            Vantor_lab.play_wheel([broken], 5000, 1, 100000, 4)
        for changes in ({"mode": "high"}, {"limits": [1, 2]}, {"chips": []},
                        {"base_unit": float("nan")}):
            with self.subTest(**changes), self.assertRaises(ValueError):
                Vantor_lab.play_wheel([setting(**changes)], 1, 1, 1, 1)

    def test_the_progress_callback_can_stop_the_run(self):
        calls = []

        def progress(done, total):
            calls.append((done, total))
            raise KeyboardInterrupt

        with self.assertRaises(KeyboardInterrupt):
            Vantor_lab.play_wheel([setting()], 10 ** 6, 1, 100000, 4, progress)
        self.assertEqual([total for _, total in calls], [10 ** 6])

    def test_calls_keep_no_objects(self):
        if sys.getallocatedblocks() == 0:
            self.skipTest("the interpreter allocates with malloc and counts no block")
        record, good, bad = bytes(range(37)) * 20, setting(), setting(mode="x")
        for what, call in [
                ("record", lambda: Vantor_lab.play_record(record, good)),
                ("wheel", lambda: Vantor_lab.play_wheel([good], 3, 1, 1000, 2)),
                ("error", lambda: self.assertRaises(
                    ValueError, Vantor_lab.play_wheel, [bad], 3, 1, 1000, 2))]:
            with self.subTest(what):
                kept = support.blocks_kept(lambda: [call() for _ in range(40)], 4)
                # A leak keeps a block a call, in every batch.
                self.assertLessEqual(min(kept), 5, kept)

    def test_ctrl_c_stops_a_long_run(self):
        # The handler runs at one of the run's openings, not after it ended.
        done = support.run_python("""
            import signal, sys, Vantor_lab
            seen_from = []
            def interrupt(*_):
                seen_from.append(sys._getframe(1).f_code.co_filename)
                raise KeyboardInterrupt
            signal.signal(signal.SIGALRM, interrupt)
            signal.setitimer(signal.ITIMER_REAL, 0.3)
            settings = {"base_unit": 0.1, "balance": 100.0, "goal": 10.0, "loss_limit": 50.0,
                        "mode": "ftw", "plan": "old-way", "casino": "c",
                        "chips": [10, 20, 50, 100, 200, 500],
                        "limits": [50, 100, 150, 200, 300, 500, 1000]}
            try:
                Vantor_lab.play_wheel([settings], 2 * 10 ** 6, 1, 100000, 4)
            except KeyboardInterrupt:
                print("interrupted", seen_from)
        """, timeout=600)
        self.assertEqual(done.stdout, "interrupted ['<break>']\n", done.stderr)


class FiguresTest(unittest.TestCase):
    def test_wilson_interval(self):
        for k, n, low, high in [(0, 10, 0.0, 0.2775), (5, 10, 0.2366, 0.7634),
                                (10, 10, 0.7225, 1.0), (780, 1000, 0.7533, 0.8046)]:
            with self.subTest(k=k, n=n):
                got = odds.wilson(k, n)
                self.assertAlmostEqual(got[0], low, places=4)
                self.assertAlmostEqual(got[1], high, places=4)

    def test_grid_values(self):
        parse = odds._grid(float)
        for text, values in [("10", [10.0]), ("10,20,35", [10.0, 20.0, 35.0]),
                             ("10:50:10", [10.0, 20.0, 30.0, 40.0, 50.0]),
                             ("0.1:0.3:0.1", [0.1, 0.2, 0.3])]:
            with self.subTest(text=text):
                self.assertEqual(parse(text), values)
        for text in ("10:5:1", "1:2", "1:5:0"):
            with self.subTest(text=text), self.assertRaises(Exception):
                parse(text)


class CommandLineTest(unittest.TestCase):
    def test_a_grid_writes_every_setting_and_its_heatmap(self):
        with tempfile.TemporaryDirectory() as folder:
            done = run_odds("--goal", "5,10", "--loss-limit", "20:40:10", "--sessions", "400",
                            "--out", folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            # No terminal, no progress bar.
            self.assertEqual(done.stderr, "")
            with open(os.path.join(folder, odds.JSON_FILE), encoding="utf-8") as file:
                report = json.load(file)
            self.assertEqual(set(report), {"settings", "sessions", "totals", "odds"})
            self.assertEqual([(o["goal"], o["loss_limit"]) for o in report["odds"]],
                             [(g, x) for g in (5.0, 10.0) for x in (20.0, 30.0, 40.0)])
            for o in report["odds"]:
                self.assertEqual(sum(o["ends"].values()), 400)
                self.assertLessEqual(o["reach_goal_95"][0], o["reach_goal"])
                self.assertLessEqual(o["reach_goal"], o["reach_goal_95"][1])
                self.assertEqual(sum(b["sessions"] for b in o["net_histogram"]), 400)
                self.assertLessEqual(o["net_min"], o["net_quantiles"]["0.5"])
            # A larger loss limit risks more for the same goal.
            first = report["odds"][:3]
            self.assertLess(first[0]["reach_goal"], first[2]["reach_goal"])
            self.assertEqual(report["totals"]["sessions"], 2400)
            with open(os.path.join(folder, odds.CSV_FILE), encoding="utf-8") as file:
                self.assertEqual(len(list(csv.DictReader(file))), 6)
            for name in (odds.HISTOGRAM_FILE, odds.HEATMAP_FILE):
                with open(os.path.join(folder, name), encoding="utf-8") as file:
                    self.assertTrue(file.read().startswith("<svg"), name)
            self.assertIn("reach goal", done.stdout)

    def test_a_record_gives_its_sessions(self):
        with tempfile.TemporaryDirectory() as folder:
            record = os.path.join(folder, "record.txt")
            with open(record, "w", encoding="utf-8") as file:
                file.write("# results\n" + "5\n" * 13 + "7\n7\n20\n7\n7\n0\n0\n")
            done = run_odds("--record", record, "--base-unit", "1", "--goal", "1",
                            "--loss-limit", "2", "--mode", "fixed-high", "--out", folder)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(os.path.join(folder, odds.JSON_FILE), encoding="utf-8") as file:
                sessions = json.load(file)["sessions"]
            self.assertEqual([(s["first"], s["last"], s["first_line"], s["outcome"],
                               s["stopped_by"], s["net"]) for s in sessions],
                             [(14, 16, 15, "Won", "goal", 1.0),
                              (17, 20, 18, "Table Limit", "loss limit", -2.0)])
            self.assertFalse(os.path.exists(os.path.join(folder, odds.HEATMAP_FILE)))

    def test_refusals_before_playing(self):
        with tempfile.TemporaryDirectory() as folder:
            header = os.path.join(folder, "header.txt")
            with open(header, "w", encoding="utf-8") as file:
                file.write("spin\n" + "1\n" * 20)
            a_file = os.path.join(folder, "taken")
            open(a_file, "w").close()
            cases = [
                (["--goal", "ten"], "--goal"),
                (["--base-unit", "0.3"], "not one of the table's chips"),
                (["--out", a_file], "is not a folder"),
                (["--record", header], "a header line must start with #"),
                (["--sessions", "0"], "--sessions"),
                (["--goal", "10,nan"], "argument --goal: 'nan' is not a finite amount"),
                (["--loss-limit", "0"], "argument --loss-limit: '0' is not a positive amount"),
                (["--goal", "-5"], "argument --goal: '-5' is not a positive amount"),
            ]
            for options, message in cases:
                with self.subTest(options=options):
                    done = run_odds(*options)
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn(message, done.stderr)


if __name__ == "__main__":
    unittest.main()
