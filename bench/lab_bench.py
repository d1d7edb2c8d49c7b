"""The lab's speed against the backtest's, and its two figures for players.

    PYTHONPATH=build/modules python3.12 bench/lab_bench.py

Prints, each with PASS or FAIL:
- the backtest's spins per second (the real Vantor_Strategy at the demo's
  table) and the lab's on the same record, one session after another on one
  thread, and on its wheel on every core; the lab must be 1,000 times faster;
- 10,000 sessions of the demo's settings, which must take well under a second;
- a 20 x 20 grid of goal (1 to 20) x loss limit (10 to 200) at 10,000 sessions
  each, under a minute.
The machine's load moves every figure; run it on a quiet machine.
"""

import io
import os
import random
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "demo"))

import backtest  # noqa: E402
import odds  # noqa: E402
import Vantor  # noqa: E402
import Vantor_lab  # noqa: E402

SPEEDUP = 1000
DEMO_SESSIONS = 10000
DEMO_LIMIT = 0.5
GRID_LIMIT = 60.0


class Quiet:
    def show(self, spins):
        pass


def record_file(folder, count, seed=1):
    rng = random.Random(seed)
    path = os.path.join(folder, f"record-{count}.txt")
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(str(rng.randrange(37)) for _ in range(count)) + "\n")
    return path


def verdict(ok):
    return "PASS" if ok else "FAIL"


def main():
    threads = os.cpu_count() or 1
    with tempfile.TemporaryDirectory() as folder:
        small = record_file(folder, 30000)
        args = backtest.parse_args([small])
        record = backtest.read_record(small)
        started = time.perf_counter()
        _, tally = backtest.play_record(Vantor, record, args, Quiet())
        backtest_rate = tally.spins / (time.perf_counter() - started)

        large = odds.read_record(record_file(folder, 3000000))
        (setting,) = odds.settings_grid(odds.parse_args([]))
        started = time.perf_counter()
        sessions = Vantor_lab.play_record(large.numbers, setting)
        seconds = time.perf_counter() - started
        record_rate = sum(s["spins"] for s in sessions) / seconds

    started = time.perf_counter()
    (played,) = Vantor_lab.play_wheel([setting], 100000, 1, 100000, threads)
    seconds = time.perf_counter() - started
    wheel_rate = sum(odds.wheel_columns(played)[3]) / seconds

    print(f"backtest: {backtest_rate:,.0f} spins/s")
    print(f"lab, a record on one thread: {record_rate:,.0f} spins/s "
          f"({record_rate / backtest_rate:,.0f}x)")
    print(f"lab, its wheel on {threads} threads: {wheel_rate:,.0f} spins/s "
          f"({wheel_rate / backtest_rate:,.0f}x) "
          f"{verdict(wheel_rate >= SPEEDUP * backtest_rate)} (at least {SPEEDUP:,}x)")

    started = time.perf_counter()
    Vantor_lab.play_wheel([setting], DEMO_SESSIONS, 7, 100000, threads)
    seconds = time.perf_counter() - started
    print(f"{DEMO_SESSIONS:,} sessions of the demo's settings: {seconds:.3f} s "
          f"{verdict(seconds < DEMO_LIMIT)} (under {DEMO_LIMIT} s)")

    # Around the demo's settings (balance 100, goal 10, loss limit 50).
    grid = odds.settings_grid(odds.parse_args(["--goal", "1:20:1", "--loss-limit",
                                               "10:200:10"]))
    started = time.perf_counter()
    Vantor_lab.play_wheel(grid, 10000, 7, 100000, threads)
    seconds = time.perf_counter() - started
    print(f"grid of {len(grid)} settings x 10,000 sessions: {seconds:.1f} s "
          f"{verdict(seconds < GRID_LIMIT)} (under {GRID_LIMIT:.0f} s)")


if __name__ == "__main__":
    main()
