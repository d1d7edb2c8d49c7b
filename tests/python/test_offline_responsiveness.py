"""Long offline evaluations in a host's process: other threads run while they
draw, Ctrl-C ends them with random's generator exactly as after the draws
made, and an interrupted call leaves nothing behind."""
import ast
import random
import subprocess
import sys
import textwrap
import threading
import time
import unittest

import support
import Vantor
from offline_support import PROG, stand_in, words_drawn

SEED = 2024
# Only for a child that would never end; each takes well under a second.
HANG_GUARD = 60
# Attempts at a call that another thread enters midway: a loaded machine may
# keep the thread off a core for a whole short call.
ATTEMPTS = 20

# What every child has: a plain path, and ways to interrupt its call.
CHILD = '''
import fractions, hashlib, os, random, signal, subprocess, sys, threading, time, types
import Vantor

plain = types.ModuleType("random")
plain.randint = random.randint


def through_randint(call, *args):
    Vantor.random = plain
    try:
        return call(*args)
    finally:
        Vantor.random = random


def once_under_way(action):
    # The call has drawn once it has put a moved state back, as it does at its
    # openings, where it also runs signal handlers: a timer's handler sees
    # that from the main thread alone, whatever other threads get to run.
    # A tick that comes while the handler runs runs it again, nested, and one
    # pending when the timer stops still comes: the handler marks itself busy
    # before its first call and acts once.
    start = random.getstate()
    busy = acted = False

    def check(signum, frame):
        nonlocal busy, acted
        if busy or acted:
            return
        busy = True
        try:
            if random.getstate() != start:
                acted = True
                signal.setitimer(signal.ITIMER_REAL, 0)
                action()
        finally:
            busy = False

    signal.signal(signal.SIGALRM, check)
    signal.setitimer(signal.ITIMER_REAL, 0.001, 0.001)


def interrupt_self():
    os.kill(os.getpid(), signal.SIGINT)


def interrupter_outside():
    # Another process, started before the call, that sends SIGINT when told.
    other = subprocess.Popen(
        [sys.executable, "-c", "import os, signal, sys\\n"
         "print('ready', flush=True)\\n"
         "sys.stdin.readline()\\n"
         "os.kill(int(sys.argv[1]), signal.SIGINT)\\n", str(os.getpid())],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    other.stdout.readline()

    def tell():
        other.stdin.write("now\\n")
        other.stdin.flush()
    return tell
'''

# Int amounts whose runs take long whatever is drawn (see fewest_spins).
HUGE = (1, 10**13, 10**13, 10**13)

def run_child(test, *parts):
    code = CHILD + "".join(textwrap.dedent(part) for part in parts)
    try:
        child = support.run_python(code, timeout=HANG_GUARD)
    except subprocess.TimeoutExpired:
        raise test.failureException(f"hung for {HANG_GUARD} s") from None
    test.assertEqual(child.returncode, 0, child.stderr)
    return child.stdout


def fewest_spins(base_unit, initial_balance, goal, max_loss):
    """A floor under one run's spins on int amounts: a spin stakes at most 8
    and gains at most 28 times the last step's units, and the run goes on
    until it has lost max_loss (less one stake) or gained goal."""
    last_step = base_unit * PROG[-1]
    return min(max_loss // (8 * last_step) - 1, goal // (28 * last_step))


def words_of_whole_draws(seed, words):
    """The words that whole randint(0, 36) draws from the seed take to reach
    `words` or more: each draws getrandbits(6) until it is below 37."""
    generator = random.Random(seed)
    taken = 0
    while taken < words:
        taken += 1
        while generator.getrandbits(6) >= 37:
            taken += 1
    return taken


class ResponsivenessTest(unittest.TestCase):
    def test_another_thread_runs_during_a_long_call(self):
        # The ticker counts only once the call has drawn, and interrupts it
        # after 20 ticks of 1 ms; these calls, of a base unit of 0, never end
        # by themselves, however fast or slow the machine. A call that kept
        # the interpreter lock would leave the ticker no tick: the child hangs.
        for call in ["Vantor.Vantor_Simulator(0, 100, 10, 100)",
                     "Vantor.Vantor_Percentage(0, 100, 10, 100, 'u', True)"]:
            with self.subTest(call=call):
                output = run_child(self, f"""
                    random.seed({SEED})
                    start = random.getstate()

                    def ticker():
                        while random.getstate() == start:
                            time.sleep(0.001)
                        for _ in range(20):
                            time.sleep(0.001)
                        interrupt_self()

                    threading.Thread(target=ticker, daemon=True).start()
                    try:
                        {call}
                        print("finished")
                    except KeyboardInterrupt:
                        print("interrupted")
                """)
                self.assertEqual(output, "interrupted\n")

    def test_an_outside_interrupt_leaves_the_state_of_the_draws_made(self):
        for call, runs in [(f"Vantor.Vantor_Simulator{HUGE}", 1),
                           (f"Vantor.Vantor_Percentage{(*HUGE, 'u', True)}", 10000)]:
            with self.subTest(call=call):
                output = run_child(self, f"""
                    random.seed({SEED})
                    once_under_way(interrupter_outside())
                    try:
                        {call}
                    except KeyboardInterrupt:
                        print(random.getstate())
                """)
                state = ast.literal_eval(output)
                drawn = words_drawn(SEED, state)
                self.assertIsNotNone(drawn, "not a state the seed's generator passes through")
                self.assertGreater(drawn, 0)
                self.assertLess(drawn, runs * fewest_spins(*HUGE))
                replay = random.Random(SEED)
                replay.getrandbits(32 * drawn)
                self.assertEqual(replay.getstate(), state)
                self.assertEqual(words_of_whole_draws(SEED, drawn), drawn)

    def test_an_interrupted_call_leaves_nothing_behind(self):
        follow_up = f"""
            random.seed({SEED})
            fast = Vantor.Vantor_Percentage(0.1, 100, 20, 100, 'u', True)
            plainly = through_randint(Vantor.Vantor_Simulator, 0.1, 100, 20, 100)
            print(fast, plainly, hashlib.sha256(repr(random.getstate()).encode()).hexdigest())
        """
        fresh = run_child(self, follow_up)
        # Stakes of 0 never end, and a base unit of 0.01 on these limits takes
        # a minute or more.
        for call in ["Vantor.Vantor_Simulator(0, 100, 10, 100)",
                     "Vantor.Vantor_Percentage(0.01, 5000, 500, 5000, 'u', True)",
                     "through_randint(Vantor.Vantor_Simulator, 0, 100, 10, 100)",
                     "Vantor.Vantor_Simulator(fractions.Fraction(0), 100, 10, 100)"]:
            with self.subTest(call=call):
                output = run_child(self, f"""
                    random.seed({SEED})
                    once_under_way(interrupt_self)
                    try:
                        {call}
                    except KeyboardInterrupt:
                        print("interrupted")
                """, follow_up)
                self.assertEqual(output, "interrupted\n" + fresh)

    def test_a_thread_replacing_random_midway_moves_the_rest_onto_randint(self):
        # About 6 ms of native draws. The thread spins rather than sleeps, so
        # that it waits for the lock whenever the call holds it, and gets it
        # at one of the call's first openings once it has waited a switch
        # interval. On a loaded machine the system may still run it only after
        # the call: that attempt shows nothing and is made again. The stand-in
        # stays for the rest of the call, or puts the standard module back
        # after 1000 draws, so that the later runs draw natively again.
        args = (0.02, 200, 40, 200, "u", True)
        interval = sys.getswitchinterval()
        sys.setswitchinterval(0.0005)
        self.addCleanup(sys.setswitchinterval, interval)
        random.seed(SEED)
        expected = Vantor.Vantor_Percentage(*args), random.getstate()
        for kept_for in (None, 1000):
            with self.subTest(kept_for=kept_for):
                for _ in range(ATTEMPTS):
                    calls = []

                    def randint(a, b):
                        calls.append((a, b))
                        if len(calls) == kept_for:
                            Vantor.random = random
                        return random.randint(a, b)

                    random.seed(SEED)
                    start = random.getstate()
                    ended = threading.Event()

                    def replace():
                        while random.getstate() == start and not ended.is_set():
                            pass
                        Vantor.random = stand_in(randint)

                    thread = threading.Thread(target=replace)
                    thread.start()
                    try:
                        result = Vantor.Vantor_Percentage(*args)
                    finally:
                        ended.set()
                        thread.join()
                        Vantor.random = random
                    self.assertEqual((result, random.getstate()), expected)
                    if calls:
                        break
                else:
                    self.fail(f"the thread got in only after the call, {ATTEMPTS} times")

if __name__ == "__main__":
    unittest.main()
