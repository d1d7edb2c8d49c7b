"""How fast the offline evaluation is, against a plain Python implementation
and against the draws alone, and how it lets other threads and Ctrl-C in.

    python3.12 bench/offline_bench.py [MODULE_DIR] [--repeat N] [--check]
                                      [--word-floor PATH] [--run-floor PATH]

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
  limit      the limit of the native path: as many MT19937 words (one per
             getrandbits(6) call) twisted and filtered by the fastest path
             with nothing around it, plus the run's loop-carried arithmetic
             for as many spins with the draws free; the programs of the
             CMake targets vantor_word_floor and vantor_run_floor, given by
             --word-floor and --run-floor (default: bench/vantor_word_floor
             and bench/vantor_run_floor in MODULE_DIR's parent)

Then fast / bits on each draw path the processor offers (as the word floor
program lists them), each in a process of its own with VANTOR_DRAW_PATH
naming it; the portable build's target is on the last of its paths offered
(ssse3 where the processor has SSSE3 and the popcount, else portable); a short direct Vantor_Simulator call against the plain Python
one; and one Percentage(1e-5, 100, 20, 100), whose payouts land on half
cents.

Responsiveness, on Percentage(0.1, 5000, 500, 5000) and on
Optimal_Base_Unit over 100 short candidates: the longest gap of a thread that
ticks every 2 ms while the call runs, and the time from a SIGINT sent by
another process to the KeyboardInterrupt that the caller catches (both sides
read CLOCK_MONOTONIC, which is system-wide on Linux).

Identity: results and random.getstate() of the fast path against the plain
path, on the workloads and on runs of awkward arguments (half-cent units,
huge balances, negative amounts, NaN and the infinities) from many seeds.

Then each target with PASS or FAIL; with --check the exit status is 1 when
one is missed.
"""
import argparse
import contextlib
import io
import json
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
# A table of many chips, each of whose percentages is short.
SHORT_CANDIDATES = [round(5 + 0.05 * i, 2) for i in range(100)]
TICK = 0.002
# Seeds each awkward run is checked from, fast path against plain.
IDENTITY_SEEDS = 20

# The targets.
BITS_TARGET = 0.05
PORTABLE_BITS_TARGET = 0.08
# The paths a -DVANTOR_PORTABLE=ON build has, in the order it prefers them.
PORTABLE_BUILD_PATHS = ("portable", "ssse3")
NS_TARGET = 4.0
SHORT_CALL_TARGET = 0.5
HALF_CENT_TARGET = 3.0
SHORT_CALL = (1, 100, 1, 100)
SHORT_CALLS = 1000
HALF_CENT = (1e-5, 100, 20, 100)
GAP_TARGET = 0.020
SIGNAL_CALLS = 100
SIGINT_TARGET = 0.020

# Arguments whose runs are awkward for native arithmetic, as
# (base_unit, initial_balance, goal, max_loss); each is played from many seeds.
AWKWARD = [
    (0.005, 100, 20, 100), (0.125, 50.5, 10, 40), (0.00125, 10, 1, 10),
    (0.0011574074074074076, 0.11, 0.02, 1), (0.07, 333.333, 12.345, 99.999),
    (-0.1, 100, -20, -100), (0.1, -100, 20, 100), (1, -50, 20, 100.5),
    (0.1, 2.0**46, 100, 1000), (0.1, 1e15, 1e3, 1e4), (1, 2**52, 20, 1000),
    (0.1, 100, float("nan"), 100), (0.1, float("inf"), 20, 100), (1, 100, 20.5, float("nan")),
    (0.1, 100, 0.0, 100),
    (0.1, 100, 20, -0.0),
]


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
        "Percentage(1e-5, 1, 0.05, 1)": (
            lambda: Vantor.Vantor_Percentage(1e-5, 1, 0.05, 1, "u"),
            lambda: python_percentage(1e-5, 1, 0.05, 1, "u")),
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


def native_floor(program, count, repetitions, made_key):
    """Median seconds of one of the native floor programs for `count` words
    or spins. The word floor makes whole blocks of 624; its time is taken pro
    rata."""
    output = subprocess.run([program, str(count), str(repetitions)], capture_output=True,
                            text=True, check=True).stdout
    fields = dict(field.split("=") for field in output.split())
    made = int(fields[made_key])
    if made < count:
        raise RuntimeError(f"{program} made {made} {made_key}, not {count}")
    return float(fields["median_s"]) * count / made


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
    """Seconds from another process's SIGINT, `delay` seconds into `call`
    (made again until the signal comes), to the KeyboardInterrupt caught
    here."""
    sender = subprocess.Popen([sys.executable, "-c", SENDER, str(os.getpid())],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    sender.stdout.readline()
    random.seed(SEED)
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            sender.stdin.write(f"{delay}\n")
            sender.stdin.flush()
            # A loaded machine may start the sender's clock late: the call
            # again, until the signal comes.
            for _ in range(SIGNAL_CALLS):
                call()
    except KeyboardInterrupt:
        caught = time.monotonic()
    else:
        # The signal still comes, while waiting for the sender to end.
        try:
            sender.wait()
        except KeyboardInterrupt:
            pass
        raise RuntimeError(f"{SIGNAL_CALLS} calls ended before the signal, sent {delay:.3f} s "
                           "into the first")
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
            return call()
        finally:
            Vantor.random = random
    return plain


def with_candidates(Vantor, candidates, call):
    def searching():
        saved = Vantor.Rovanti
        Vantor.Rovanti = types.SimpleNamespace(get_base_units=lambda *table: list(candidates))
        try:
            return call()
        finally:
            Vantor.Rovanti = saved
    return searching


def outcome_and_state(call, seed):
    random.seed(seed)
    with contextlib.redirect_stdout(io.StringIO()):
        result = call()
    return result, random.getstate()


def identity_failures(Vantor, workloads_calls, seeds):
    """The calls whose result or generator state differ between the fast and
    the plain path: each workload once, and each awkward run from many seeds,
    against the plain Python simulator as well."""
    calls = [(name, call, None, [SEED]) for name, call in workloads_calls]
    for args in AWKWARD:
        calls.append((f"Simulator{args} x 50",
                      lambda args=args: [Vantor.Vantor_Simulator(*args) for _ in range(50)],
                      lambda args=args: [python_simulator(*args) for _ in range(50)],
                      range(seeds)))
    failures = []
    for name, call, python_call, call_seeds in calls:
        for seed in call_seeds:
            fast = outcome_and_state(call, seed)
            if fast != outcome_and_state(with_plain_random(Vantor, call), seed) or (
                    python_call and fast != outcome_and_state(python_call, seed)):
                failures.append(f"{name}, seed {seed}")
                break
    return failures


def offered_paths(word_floor):
    """The draw paths the word floor program reports, the portable one first."""
    output = subprocess.run([word_floor, "624", "1"], capture_output=True, text=True,
                            check=True).stdout
    return [dict(field.split("=") for field in line.split())["path"]
            for line in output.splitlines()]


def path_ratios(module_dir, repetitions):
    """This process's fast/bits ratio a workload, as a line of JSON (for
    --path-only, run with VANTOR_DRAW_PATH set)."""
    Vantor = load_module(module_dir)
    ratios = {}
    for name, (module_call, _) in workloads(Vantor).items():
        _, bits = draws_made(Vantor, module_call)
        seconds = measure({"fast": module_call, "bits": getrandbits_floor(bits)}, repetitions)
        ratios[name] = seconds["fast"] / seconds["bits"]
    print(json.dumps(ratios))


def ratios_on(path, module_dir, repetitions):
    environment = dict(os.environ, VANTOR_DRAW_PATH=path)
    output = subprocess.run([sys.executable, os.path.abspath(__file__), module_dir, "--repeat",
                             str(repetitions), "--path-only"], capture_output=True, text=True,
                            check=True, env=environment).stdout
    return json.loads(output.splitlines()[-1])


def short_call_ratio(Vantor, repetitions):
    """A short direct Vantor_Simulator call's median time against the plain
    Python simulator's."""
    def calls(simulator):
        return lambda: [simulator(*SHORT_CALL) for _ in range(SHORT_CALLS)]
    seconds = measure({"fast": calls(Vantor.Vantor_Simulator),
                       "python": calls(python_simulator)}, repetitions)
    return seconds["fast"] / SHORT_CALLS, seconds["python"] / SHORT_CALLS


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module_dir", nargs="?",
                        default=os.environ.get("VANTOR_MODULE_DIR") or os.path.join(
                            os.path.dirname(os.path.abspath(__file__)), "..", "build", "modules"))
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--check", action="store_true",
                        help="exit with status 1 when a target is missed")
    parser.add_argument("--word-floor", metavar="PATH",
                        help="the vantor_word_floor program (default: bench/vantor_word_floor "
                             "in MODULE_DIR's parent)")
    parser.add_argument("--path-only", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--run-floor", metavar="PATH",
                        help="the vantor_run_floor program (default: bench/vantor_run_floor "
                             "in MODULE_DIR's parent)")
    options = parser.parse_args()
    module_dir = os.path.abspath(options.module_dir)
    if options.path_only:
        path_ratios(module_dir, options.repeat)
        return
    programs = {
        "word": options.word_floor or os.path.join(
            os.path.dirname(module_dir), "bench", "vantor_word_floor"),
        "run": options.run_floor or os.path.join(
            os.path.dirname(module_dir), "bench", "vantor_run_floor"),
    }
    has_limit = all(os.access(program, os.X_OK) for program in programs.values())
    Vantor = load_module(module_dir)
    print(f"Python {platform.python_version()} on {platform.machine()}, "
          f"median of {options.repeat}, seed {SEED}")
    if not has_limit:
        print(f"No floor programs at {programs['word']} and {programs['run']} (the CMake "
              "targets vantor_word_floor and vantor_run_floor); the limit's columns are left out.")
    columns = ["fast", "plain", "python", "randint", "bits"] + (["limit"] if has_limit else [])
    ratios = [("fast/bits", "fast", "bits", 2)] + (
        [("fast/limit", "fast", "limit", 2)] if has_limit else []) + [
        ("python/fast", "python", "fast", 1), ("plain/randint", "plain", "randint", 3)]
    rows = []
    calls = workloads(Vantor)
    for name, (module_call, python_call) in calls.items():
        spins, bits = draws_made(Vantor, module_call)
        seconds = measure({
            "fast": module_call,
            "plain": with_plain_random(Vantor, module_call),
            "python": python_call,
            "randint": randint_floor(spins),
            "bits": getrandbits_floor(bits),
        }, options.repeat)
        if has_limit:
            seconds["limit"] = (native_floor(programs["word"], bits, options.repeat, "words")
                                + native_floor(programs["run"], spins, options.repeat, "spins"))
        rows.append((name, spins, bits, seconds))

    print(f"\n{'milliseconds':36}{'spins':>10}{'words':>10}" + "".join(f"{c:>9}" for c in columns)
          + f"{'ns/spin':>9}")
    for name, spins, bits, seconds in rows:
        print(f"{name:36}{spins:>10}{bits:>10}"
              + "".join(f"{seconds[c] * 1e3:>9.1f}" for c in columns)
              + f"{seconds['fast'] / spins * 1e9:>9.2f}")
    print(f"\n{'ratios':36}" + "".join(f"{label:>15}" for label, _, _, _ in ratios))
    for name, _, _, seconds in rows:
        print(f"{name:36}" + "".join(f"{seconds[top] / seconds[bottom]:>15.{digits}f}"
                                     for _, top, bottom, digits in ratios))
    if has_limit:
        word = native_floor(programs["word"], 10**7, options.repeat, "words") / 10**7
        arithmetic = native_floor(programs["run"], 10**7, options.repeat, "spins") / 10**7
        print(f"\nThe limit: {word * 1e9:.2f} ns a word, {arithmetic * 1e9:.2f} ns of "
              "arithmetic a spin.")

    paths = offered_paths(programs["word"]) if has_limit else []
    on_paths = {path: ratios_on(path, module_dir, options.repeat) for path in paths}
    if on_paths:
        print(f"\n{'fast / getrandbits(6) on each path':36}"
              + "".join(f"{path:>10}" for path in on_paths))
        for name in calls:
            print(f"{name:36}" + "".join(f"{ratios[name]:>10.3f}" for ratios in on_paths.values()))
    short, short_python = short_call_ratio(Vantor, options.repeat)
    print(f"\nVantor_Simulator{SHORT_CALL}: {short * 1e6:.1f} us a call, the plain Python "
          f"simulator {short_python * 1e6:.1f} us: {short / short_python:.2f}")
    random.seed(SEED)
    start = time.perf_counter()
    Vantor.Vantor_Percentage(*HALF_CENT, "u", True)
    half_cent = time.perf_counter() - start
    print(f"Vantor_Percentage{HALF_CENT}: {half_cent:.2f} s")

    responsiveness_calls = {
        "Percentage(0.1, 5000, 500, 5000)":
            lambda: Vantor.Vantor_Percentage(0.1, 5000, 500, 5000, "u"),
        "Optimal_Base_Unit over 100 short candidates": with_candidates(
            Vantor, SHORT_CANDIDATES,
            lambda: Vantor.Vantor_Optimal_Base_Unit("c", "t", "EUR", 1000, 100, 1000, "u")),
    }
    responses = {}
    for name, call in responsiveness_calls.items():
        gap, ticks, seconds, latencies = responsiveness(call, options.repeat)
        responses[name] = (gap, max(latencies))
        print(f"\nResponsiveness on {name}, {seconds * 1e3:.1f} ms a call:")
        print(f"  longest gap of a {TICK * 1e3:.0f} ms ticker thread: {gap * 1e3:.1f} ms "
              f"(ticks during that call: {ticks})")
        print(f"  SIGINT from another process to KeyboardInterrupt: median "
              f"{statistics.median(latencies) * 1e3:.2f} ms, max {max(latencies) * 1e3:.2f} ms "
              f"over {len(latencies)}")

    failures = identity_failures(Vantor, [(name, call) for name, (call, _) in calls.items()],
                                 seeds=IDENTITY_SEEDS)
    print(f"\nIdentity with the plain path: {len(calls)} workloads, {len(AWKWARD)} awkward runs "
          f"from {IDENTITY_SEEDS} seeds each"
          + (": " + "; ".join(failures) if failures else ", all identical"))

    targets = [(f"fast/bits <= {BITS_TARGET} on {name}",
                seconds["fast"] / seconds["bits"] <= BITS_TARGET) for name, _, _, seconds in rows]
    # What a -DVANTOR_PORTABLE=ON build runs here: its last path offered.
    portable_build = [path for path in PORTABLE_BUILD_PATHS if path in on_paths][-1:]
    targets += [(f"portable build ({path} path): fast/bits <= {PORTABLE_BITS_TARGET} on {name}",
                 ratios <= PORTABLE_BITS_TARGET)
                for path in portable_build for name, ratios in on_paths[path].items()]
    targets.append((f"a short Vantor_Simulator call <= {SHORT_CALL_TARGET} of plain Python's",
                    short / short_python <= SHORT_CALL_TARGET))
    targets.append((f"Vantor_Percentage{HALF_CENT} <= {HALF_CENT_TARGET:.0f} s",
                    half_cent <= HALF_CENT_TARGET))
    targets += [(f"<= {NS_TARGET:.0f} ns a spin on {name}",
                 seconds["fast"] / spins * 1e9 <= NS_TARGET) for name, spins, _, seconds in rows]
    for name, (gap, latency) in responses.items():
        targets.append((f"ticker gap <= {GAP_TARGET * 1e3:.0f} ms on {name}", gap <= GAP_TARGET))
        targets.append((f"SIGINT <= {SIGINT_TARGET * 1e3:.0f} ms on {name}",
                        latency <= SIGINT_TARGET))
    targets.append(("results and random.getstate() identical to the plain path", not failures))
    print("\nTargets:")
    for name, met in targets:
        print(f"  {'PASS' if met else 'FAIL'}  {name}")
    if options.check and not all(met for _, met in targets):
        sys.exit(1)


if __name__ == "__main__":
    main()
