"""How fast the offline evaluation is, against a plain Python implementation
and against the draws alone, and how it lets other threads and Ctrl-C in.

    python3.12 bench/offline_bench.py [MODULE_DIR] [--repeat N] [--word-floor PATH]

MODULE_DIR is the folder of the built Vantor module (default: the
VANTOR_MODULE_DIR environment variable, else build/modules). Each workload is
measured in one process, its variants interleaved and all on the same seed;
the table gives the median of the repetitions:

  fast       the module, drawing straight from random's shared generator
  plain      the module with its `random` a stand-in whose randint is the
             real one, so that it calls randint on every spin
  python     the same simulator written in plain Python (below)
  randint    as many bare random.randint(0, 36) calls as the workload makes
  bits       as many random.getrandbits(6) calls as the workload makes
  floor      as many MT19937 words (one per getrandbits(6) call) from the
             project's own generator, with nothing around it: the program
             of the CMake target vantor_word_floor, given by --word-floor
             (default: bench/vantor_word_floor in MODULE_DIR's parent)

Responsiveness, on Percentage(0.1, 5000, 500, 5000): the longest gap of a
thread that ticks every 2 ms while the call runs, and the time from a SIGINT
sent by another process to the KeyboardInterrupt that the caller catches
(both sides read CLOCK_MONOTONIC, which is system-wide on Linux).
"""
import argparse
import contextlib
import io
import os
import platform
import random
import statistics
import subprocess
import sys
import threading
import time
import types
from collections import deque
from itertools import repeat

SEED = 20240601
CANDIDATES = [0.1, 0.2, 0.5, 1, 2, 5]
TICK = 0.002


# The same simulator, percentage and search in plain Python.
WINNING_NUMBERS = [8, 11, 17, 20, 27, 30, 31, 34]
PROG = [1, 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10, 13, 17, 22, 29, 37, 48, 62, 80, 104, 134, 173,
        224, 290, 375, 485]


def python_simulator(base_unit, initial_balance, goal, max_loss):
    initial_balance = round(initial_balance, 2)
    balance = initial_balance
    max_loss = round(max_loss, 2)
    goal = round(goal, 2)
    index = 0
    bet_amount = round(8 * base_unit * PROG[index], 2)
    while (balance - bet_amount >= initial_balance - max_loss
           and balance < initial_balance + goal):
        balance = balance - round(bet_amount, 2)
        balance = round(balance, 2)
        result = random.randint(0, 36)
        if result in WINNING_NUMBERS:
            balance = balance + 36 * base_unit * PROG[index]
            balance = round(balance, 2)
            index = 0
        else:
            index = index + 1
            if index == len(PROG):
                index = 0
        bet_amount = round(8 * base_unit * PROG[index], 2)
    if balance >= initial_balance + goal:
        return "yes"
    elif balance - bet_amount < initial_balance - max_loss:
        return "no"


def python_percentage(base_unit, initial_balance, goal, max_loss, username, already_checked=False):
    if not already_checked:
        print("Please wait while calculating the probability ...")
    result = 0
    repetition = 10000
    for _ in range(repetition):
        if python_simulator(base_unit, initial_balance, goal, max_loss) == "yes":
            result += 1
    return result * 100 / repetition


def python_optimal_base_unit(casino, table, currency, initial_balance, goal, max_loss, username):
    print("Please wait while calculating the optimal base unit ...")
    percentages = []
    base_units = CANDIDATES
    for base_unit in base_units:
        if base_unit <= goal and base_unit <= initial_balance and base_unit <= max_loss:
            percentages.append(python_percentage(base_unit, initial_balance, goal, max_loss,
                                                 username, True))
        else:
            percentages.append(0.0)
    max_percentage = max(percentages)
    index = percentages.index(max_percentage)
    return base_units[index], max_percentage


def load_module(module_dir):
    sys.path.insert(0, module_dir)
    # Vantor binds the host's modules at import; this process has none.
    for host in ("Rovanti", "Dore_Reror"):
        sys.modules.setdefault(host, types.ModuleType(host))
    import Vantor
    Vantor.Rovanti = types.SimpleNamespace(get_base_units=lambda *table: list(CANDIDATES))
    return Vantor


def workloads(Vantor):
    """name -> (the module's call, the Python implementation's call)"""
    return {
        "Percentage(1, 1000, 100, 1000)": (
            lambda: Vantor.Vantor_Percentage(1, 1000, 100, 1000, "u"),
            lambda: python_percentage(1, 1000, 100, 1000, "u")),
        "Percentage(0.1, 100, 20, 100)": (
            lambda: Vantor.Vantor_Percentage(0.1, 100, 20, 100, "u"),
            lambda: python_percentage(0.1, 100, 20, 100, "u")),
        "Optimal_Base_Unit(1000, 100, 1000)": (
            lambda: Vantor.Vantor_Optimal_Base_Unit("c", "t", "EUR", 1000, 100, 1000, "u"),
            lambda: python_optimal_base_unit("c", "t", "EUR", 1000, 100, 1000, "u")),
    }


def draws_made(Vantor, call):
    """The workload's randint calls, and the getrandbits(6) calls behind them."""
    spins = 0

    def counting(a, b):
        nonlocal spins
        spins += 1
        return random.randint(a, b)

    Vantor.random = types.SimpleNamespace(randint=counting)
    try:
        random.seed(SEED)
        with contextlib.redirect_stdout(io.StringIO()):
            call()
    finally:
        Vantor.random = random
    random.seed(SEED)
    getrandbits = random.getrandbits
    bits = 0
    for _ in repeat(None, spins):
        bits += 1
        while getrandbits(6) >= 37:
            bits += 1
    return spins, bits


def randint_floor(spins):
    randint = random.randint

    def loop():
        for _ in repeat(None, spins):
            randint(0, 36)

    def mapped():
        deque(map(randint, repeat(0, spins), repeat(36, spins)), 0)

    return [loop, mapped]


def getrandbits_floor(bits):
    getrandbits = random.getrandbits

    def loop():
        for _ in repeat(None, bits):
            getrandbits(6)

    def mapped():
        deque(map(getrandbits, repeat(6, bits)), 0)

    return [loop, mapped]


def measure(variants, repetitions):
    """Median seconds of each variant, interleaved, each run from the same seed.
    A variant given as a list is several ways of doing the same thing; the
    fastest counts."""
    times = {name: [[] for _ in (ways if isinstance(ways, list) else [ways])]
             for name, ways in variants.items()}
    for _ in range(repetitions):
        for name, ways in variants.items():
            for way, samples in zip(ways if isinstance(ways, list) else [ways], times[name]):
                random.seed(SEED)
                with contextlib.redirect_stdout(io.StringIO()):
                    start = time.perf_counter()
                    way()
                    samples.append(time.perf_counter() - start)
    return {name: min(statistics.median(samples) for samples in per_way)
            for name, per_way in times.items()}


def word_floor(program, words, repetitions):
    """Median seconds of the project's generator giving `words` words. It makes
    whole blocks of 624, and the time is taken pro rata."""
    output = subprocess.run([program, str(words), str(repetitions)], capture_output=True,
                            text=True, check=True).stdout
    fields = dict(field.split("=") for field in output.split())
    made = int(fields["words"])
    if made != -(-words // 624) * 624:
        raise RuntimeError(f"{program} made {made} words, not {words} in whole blocks")
    return float(fields["median_s"]) * words / made


def longest_tick_gap(call):
    """The longest gap between two ticks of a thread that sleeps TICK a tick,
    while `call` runs; the ticks; the call's seconds."""
    gaps = []
    running = True

    def ticker():
        last = time.perf_counter()
        while running:
            time.sleep(TICK)
            now = time.perf_counter()
            gaps.append(now - last)
            last = now

    thread = threading.Thread(target=ticker)
    thread.start()
    random.seed(SEED)
    with contextlib.redirect_stdout(io.StringIO()):
        start = time.perf_counter()
        call()
        seconds = time.perf_counter() - start
    running = False
    thread.join()
    return max(gaps), len(gaps), seconds


# Sends SIGINT to the process named on its command line after the delay it
# reads, and prints the monotonic time just before.
SENDER = """
import os, signal, sys, time
print("ready", flush=True)
time.sleep(float(sys.stdin.readline()))
sent = time.monotonic()
os.kill(int(sys.argv[1]), signal.SIGINT)
print(sent, flush=True)
"""


def sigint_latency(call, delay):
    """Seconds from another process's SIGINT, `delay` seconds into `call`,
    to the KeyboardInterrupt caught here."""
    sender = subprocess.Popen([sys.executable, "-c", SENDER, str(os.getpid())],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    sender.stdout.readline()
    random.seed(SEED)
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            sender.stdin.write(f"{delay}\n")
            sender.stdin.flush()
            call()
    except KeyboardInterrupt:
        caught = time.monotonic()
    else:
        # The signal still comes, while waiting for the sender to end.
        try:
            sender.wait()
        except KeyboardInterrupt:
            pass
        raise RuntimeError(f"the call ended within {delay:.3f} s, before the signal")
    sent = float(sender.stdout.readline())
    sender.wait()
    return caught - sent


def responsiveness(call, repetitions):
    """The longest tick gap over the repetitions, its ticks and the call's
    median seconds; then SIGINT latencies, sent at points spread over the
    first half of the call."""
    runs = [longest_tick_gap(call) for _ in range(repetitions)]
    gap, ticks, _ = max(runs)
    seconds = statistics.median(run[2] for run in runs)
    latencies = [sigint_latency(call, (trial + 0.5) / repetitions * seconds / 2)
                 for trial in range(repetitions)]
    return gap, ticks, seconds, latencies


def with_plain_random(Vantor, call):
    stand_in = types.ModuleType("random")
    stand_in.randint = random.randint

    def plain():
        Vantor.random = stand_in
        try:
            call()
        finally:
            Vantor.random = random
    return plain


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module_dir", nargs="?",
                        default=os.environ.get("VANTOR_MODULE_DIR") or os.path.join(
                            os.path.dirname(os.path.abspath(__file__)), "..", "build", "modules"))
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--word-floor", metavar="PATH",
                        help="the vantor_word_floor program (default: bench/vantor_word_floor "
                             "in MODULE_DIR's parent)")
    options = parser.parse_args()
    module_dir = os.path.abspath(options.module_dir)
    floor_program = options.word_floor or os.path.join(
        os.path.dirname(module_dir), "bench", "vantor_word_floor")
    has_floor = os.access(floor_program, os.X_OK)
    Vantor = load_module(module_dir)
    print(f"Python {platform.python_version()} on {platform.machine()}, "
          f"median of {options.repeat}, seed {SEED}")
    if not has_floor:
        print(f"No word floor program at {floor_program} (the CMake target vantor_word_floor); "
              "its columns are left out.")
    columns = ["fast", "plain", "python", "randint", "bits"] + (["floor"] if has_floor else [])
    ratios = [("fast/bits", "fast", "bits", 2)] + (
        [("fast/floor", "fast", "floor", 2)] if has_floor else []) + [
        ("python/fast", "python", "fast", 1), ("plain/randint", "plain", "randint", 3)]
    rows = []
    for name, (module_call, python_call) in workloads(Vantor).items():
        spins, bits = draws_made(Vantor, module_call)
        seconds = measure({
            "fast": module_call,
            "plain": with_plain_random(Vantor, module_call),
            "python": python_call,
            "randint": randint_floor(spins),
            "bits": getrandbits_floor(bits),
        }, options.repeat)
        if has_floor:
            seconds["floor"] = word_floor(floor_program, bits, options.repeat)
        rows.append((name, spins, bits, seconds))

    print(f"\n{'milliseconds':36}{'spins':>10}{'words':>10}" + "".join(f"{c:>9}" for c in columns))
    for name, spins, bits, seconds in rows:
        print(f"{name:36}{spins:>10}{bits:>10}"
              + "".join(f"{seconds[c] * 1e3:>9.1f}" for c in columns))
    print(f"\n{'ratios':36}" + "".join(f"{label:>15}" for label, _, _, _ in ratios))
    for name, _, _, seconds in rows:
        print(f"{name:36}" + "".join(f"{seconds[top] / seconds[bottom]:>15.{digits}f}"
                                     for _, top, bottom, digits in ratios))

    gap, ticks, seconds, latencies = responsiveness(
        lambda: Vantor.Vantor_Percentage(0.1, 5000, 500, 5000, "u"), options.repeat)
    print(f"\nResponsiveness on Percentage(0.1, 5000, 500, 5000), {seconds:.2f} s a call:")
    print(f"  longest gap of a {TICK * 1e3:.0f} ms ticker thread: {gap * 1e3:.1f} ms "
          f"(ticks during that call: {ticks})")
    print(f"  SIGINT from another process to KeyboardInterrupt: median "
          f"{statistics.median(latencies) * 1e3:.2f} ms, max {max(latencies) * 1e3:.2f} ms "
          f"over {len(latencies)}")
    print("\nTargets: fast/bits <= 0.6 on every workload (it was 1.3), python/fast >= 10, "
          "plain/randint <= 1.1, ticker gap <= 20 ms, SIGINT to KeyboardInterrupt <= 20 ms.")


if __name__ == "__main__":
    main()
