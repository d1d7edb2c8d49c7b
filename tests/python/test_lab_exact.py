"""The lab's sessions against the backtest's, session by session, on records
played at every kind of table: the lab must be the strategy itself."""

import io
import json
import os
import random
import subprocess
import sys
import tempfile
import unittest

import support  # noqa: F401  (puts the built modules on the path)

DEMO_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo")
sys.path.insert(0, DEMO_DIR)

import odds  # noqa: E402
import Vantor_lab  # noqa: E402

BACKTEST = os.path.join(DEMO_DIR, "backtest.py")
FIELDS = ("first", "last", "first_line", "last_line", "spins", "stakes", "outcome",
          "stopped_by", "result", "start_balance", "end_balance", "strategy_balance", "net",
          "largest_stake", "deepest_step", "lost_ladders", "lost_ladders_at",
          "longest_lost_run", "unforeseen_stakes", "why")
RAISED = ("--limits", "straight_up=100000,split=100000,street=100000,corner=100000,"
          "double_street=100000,dozen_or_column=100000,even_chance=100000")
# Each table with the settings that reach its corners: the goal, the loss
# limit by the balance or by the next stake, the table's limit, ties.
TABLES = {
    "demo defaults": [],
    "doubles, Stake_us, fixed low, USD": ["--plan", "doubles", "--casino", "Stake_us",
                                          "--mode", "fixed-low", "--currency", "USD"],
    "fixed high, small unit, goal below a unit": ["--mode", "fixed-high", "--base-unit",
                                                  "0.2", "--goal", "0.05", "--loss-limit",
                                                  "0.3"],
    "large units, own chips, doubles": ["--base-unit", "5", "--chips", "1,5,25,100",
                                        "--balance", "2000", "--goal", "20", "--loss-limit",
                                        "1500", "--plan", "doubles"],
    "tight table limits": ["--limits", "straight_up=1,split=2,street=3", "--goal", "30",
                           "--loss-limit", "90"],
    "one small chip, raised limits: long placements": ["--chips", "0.1", "--balance", "5000",
                                                       "--goal", "2", "--loss-limit", "4000",
                                                       *RAISED],
    "two chips, raised limits: the larger chip first": ["--chips", "0.1,0.5", "--balance",
                                                        "5000", "--goal", "2", "--loss-limit",
                                                        "4000", *RAISED],
    "stakes right at the limits": ["--limits", "straight_up=0.5,split=0.5,even_chance=2.5",
                                   "--goal", "20", "--loss-limit", "80"],
    "doubles with two chips, Stake_us, raised limits": ["--chips", "0.1,0.2", "--plan",
                                                        "doubles", "--casino", "Stake_us",
                                                        "--balance", "3000", "--goal", "1",
                                                        "--loss-limit", "2500", *RAISED],
    "even chance limit below the unit: no stake at all": ["--limits", "even_chance=0.05"],
    "odd cents": ["--balance", "77.77", "--goal", "3.33", "--loss-limit", "12.34",
                  "--base-unit", "0.2", "--mode", "fixed-low"],
}


def write_record(folder, seed, count):
    """A record in several shapes a player's file takes: comments, commas and
    runs of blanks, CRLF line ends, long runs of zeros."""
    rng = random.Random(seed)
    lines = ["# a table's results", "# spin, spin, ..."]
    while count > 0:
        if rng.random() < 0.02:
            row = [0] * rng.randint(3, 12)
        else:
            row = [rng.randrange(37) for _ in range(rng.randint(1, 6))]
        count -= len(row)
        lines.append(rng.choice([", ", " ", "\t", ",", "  "]).join(map(str, row)))
    path = os.path.join(folder, f"record-{seed}.txt")
    with open(path, "w", encoding="utf-8", newline="") as file:
        file.write("\r\n".join(lines) + "\r\n")
    return path


def backtest_sessions(folder, record, options):
    out = os.path.join(folder, "backtest")
    environment = dict(os.environ, PYTHONPATH=support.MODULE_DIR)
    done = subprocess.run([sys.executable, BACKTEST, record, "--out", out, *options],
                          capture_output=True, text=True, env=environment, timeout=600)
    if done.returncode != 0:
        raise AssertionError(done.stderr)
    with open(os.path.join(out, "backtest.json"), encoding="utf-8") as file:
        return json.load(file)["sessions"]


def lab_sessions(record, options):
    args = odds.parse_args(["--record", record, *options])
    (setting,) = odds.settings_grid(args)
    return odds.record_sessions(Vantor_lab, odds.read_record(record), setting,
                                odds.Progress(io.StringIO()))


class ExactTest(unittest.TestCase):
    def test_the_lab_plays_the_backtest_s_sessions(self):
        checked, endings = 0, set()
        with tempfile.TemporaryDirectory() as folder:
            for seed, (name, options) in enumerate(TABLES.items()):
                record = write_record(folder, seed, 10000)
                expected = backtest_sessions(folder, record, options)
                played = lab_sessions(record, options)
                with self.subTest(table=name):
                    self.assertEqual(len(played), len(expected))
                    for want, got in zip(expected, played):
                        self.assertEqual({f: got[f] for f in FIELDS},
                                         {f: want[f] for f in FIELDS},
                                         f"session {want['number']}")
                checked += len(expected)
                endings.update((s["stopped_by"], s["result"]) for s in expected)
        # Thousands of sessions, of every ending.
        self.assertGreater(checked, 3000)
        self.assertLessEqual({("goal", "won"), ("loss limit", "lost"),
                              ("table limit", "table limit"), ("end of record", "unfinished"),
                              ("table limit", "tied")}, endings)


if __name__ == "__main__":
    unittest.main()
