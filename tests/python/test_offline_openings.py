"""The offline engine's openings: where its native draws let the interpreter
in, how often, what Python code sees there, and what a change made there does.
A profiler set with sys.setprofile sees each opening as a call of `opening` in
`<break>`, and a signal handler runs there."""
import contextlib
import io
import random
import signal
import statistics
import sys
import time
import types
import unittest
from unittest import mock

import support
import Vantor
from offline_support import stand_in, words_drawn

SEED = 2024
MILLISECOND = 1_000_000
# Stretches of the caller's CPU time without an opening: openings come about
# every millisecond, the clock read every few thousand spins. Room for a slow
# build, and for a virtual machine's stolen time, which counts as the
# thread's: the typical stretch, and the longest.
TYPICAL_STRETCH = 5 * MILLISECOND
LONGEST_STRETCH = 50 * MILLISECOND
# A few milliseconds of native draws: an opening or more.
PERCENTAGE = (0.05, 300, 60, 300, "u", True)
# A run of 2006115 spins from SEED: at about a nanosecond a spin, at least two
# milliseconds of native draws, so that an opening falls within it on any machine.
LONG_RUN = (1, 2 * 10**6, 2 * 10**6, 2 * 10**6)


def setUpModule():
    # The process's first native draws come after a check that draws
    # through randint; it is made here, outside the measured calls.
    Vantor.Vantor_Simulator(1, 100, 10, 100)


def short_candidates(count):
    """A host whose table offers `count` base units of 1; each percentage on
    (100, 1, 100) takes about 46000 spins, well under a millisecond."""
    return mock.patch.object(Vantor, "Rovanti", types.SimpleNamespace(
        get_base_units=lambda *table: [1] * count))


def optimal(*limits):
    with contextlib.redirect_stdout(io.StringIO()):
        return Vantor.Vantor_Optimal_Base_Unit("c", "t", "EUR", *limits, "u")


def is_opening(frame):
    return frame.f_code.co_filename == "<break>" and frame.f_code.co_name == "opening"


def draws_before(state):
    """How many randint(0, 36) draws of the seed's generator lead to `state`."""
    words = words_drawn(SEED, state)
    if words is None:
        raise AssertionError("not a state the seed's generator passes through")
    generator = random.Random(SEED)
    taken = draws = 0
    while taken < words:
        taken += 1
        while generator.getrandbits(6) >= 37:
            taken += 1
        draws += 1
    if taken != words:
        raise AssertionError("a state in the middle of a draw")
    return draws


def outcome(call):
    try:
        result = call()
    except (NameError, ValueError) as error:
        result = (type(error), str(error))
    return result, random.getstate()


class Changes:
    """Changes that Python code may make at an opening, each recording the
    draws that reach what it put in place."""

    def __init__(self):
        self.calls = []
        self.simulator = Vantor.Vantor_Simulator
        self.randint = random.randint

    def recorded(self, a, b):
        self.calls.append((a, b))
        return self.randint(a, b)

    def replace_random(self):
        Vantor.random = stand_in(self.recorded)

    def patch_randint(self):
        random.randint = self.recorded

    def reseed(self):
        random.seed(99)

    def delete_simulator(self):
        del Vantor.Vantor_Simulator

    def raising_random(self):
        def randint(a, b):
            if len(self.calls) == 5:
                raise ValueError("the wheel is stuck")
            return self.recorded(a, b)
        Vantor.random = stand_in(randint)

    @contextlib.contextmanager
    def undone(self):
        saved = random.randint
        try:
            yield
        finally:
            Vantor.random = random
            random.randint = saved
            Vantor.Vantor_Simulator = self.simulator


def plain_percentage(args):
    """Vantor_Percentage(*args) as a Python loop, its runs on Vantor's own
    simulator as the namespace holds it at each."""
    def percentage(when_due):
        successes = 0
        for _ in range(10000):
            when_due()
            simulator = vars(Vantor).get("Vantor_Simulator")
            if simulator is None:
                raise NameError("name 'Vantor_Simulator' is not defined")
            successes += simulator(*args[:4]) == "yes"
        return successes * 100 / 10000
    return percentage


def plain_with_change(change, draws, plain_call):
    """`plain_call(when_due)` on the plain path, with `change` made once
    `draws` draws were made: before the next draw, or where the call itself
    calls when_due (before the next run's lookup, when a run has just ended)."""
    changes = Changes()
    changes.made = False
    made = 0

    def when_due():
        if made == draws and not changes.made:
            changes.made = True
            getattr(changes, change)()

    def counting(a, b):
        nonlocal made
        when_due()
        made += 1
        current = Vantor.random
        return (random.randint if current is plain else current.randint)(a, b)

    plain = stand_in(counting)
    with changes.undone():
        random.seed(SEED)
        Vantor.random = plain
        return outcome(lambda: plain_call(when_due)), changes.calls


class OpeningsTest(unittest.TestCase):
    def test_openings_come_about_every_millisecond_over_the_whole_call(self):
        # Stopped after 40 openings where a call would run on; the optimal
        # base unit over many short candidates, each far shorter than the
        # time between two openings, opens as often as one long run.
        # Runs that cannot start (a loss limit below the first stake) count
        # too.
        cases = [("one endless run", 1, lambda: Vantor.Vantor_Simulator(0, 100, 10, 100)),
                 ("long percentage", 1, lambda: Vantor.Vantor_Percentage(
                     0.05, 5000, 500, 5000, "u", True)),
                 ("short candidates", 400, lambda: optimal(100, 1, 100)),
                 ("candidates of runs without spins", 4000, lambda: optimal(100, 1, 7))]
        for name, candidates, call in cases:
            with self.subTest(call=name), short_candidates(candidates):
                marks, modules = [], []

                def profile(frame, event, arg):
                    if event != "call" or frame.f_code.co_filename != "<break>":
                        return
                    if frame.f_code.co_name != "opening":
                        modules.append(frame.f_code.co_name)
                        return
                    marks.append((time.monotonic_ns(), time.thread_time_ns()))
                    if len(marks) == 41:
                        signal.raise_signal(signal.SIGINT)

                random.seed(SEED)
                start = (time.monotonic_ns(), time.thread_time_ns())
                sys.setprofile(profile)
                try:
                    call()
                except KeyboardInterrupt:
                    pass
                finally:
                    sys.setprofile(None)
                    end = (time.monotonic_ns(), time.thread_time_ns())
                self.assertGreaterEqual(len(marks), 10)
                # The opening function was made with the module: no code
                # defines it during a call.
                self.assertEqual(modules, [])
                wall = [b[0] - a[0] for a, b in zip(marks, marks[1:])]
                self.assertGreaterEqual(min(wall), MILLISECOND)
                stretches = [b[1] - a[1] for a, b in zip([start] + marks, marks + [end])]
                self.assertLessEqual(statistics.median(stretches), TYPICAL_STRETCH)
                self.assertLessEqual(max(stretches), LONGEST_STRETCH)

    def test_a_change_at_an_opening_counts_from_the_next_draw(self):
        # Made at the first opening by a profiler or a signal handler, it
        # gives the result, the generator's state and the calls that the plain
        # path gives for the same change before the same draw; and the state
        # Python code sees there is the one after the draws made.
        # Most openings of a percentage fall between its runs, those of one
        # long run within it.
        changes_of_percentage = ["replace_random", "patch_randint", "reseed",
                                 "delete_simulator", "raising_random"]
        cases = [("percentage", lambda: Vantor.Vantor_Percentage(*PERCENTAGE),
                  plain_percentage(PERCENTAGE), changes_of_percentage,
                  ("profiler", "signal handler")),
                 ("long run", lambda: Vantor.Vantor_Simulator(*LONG_RUN),
                  lambda when_due: Vantor.Vantor_Simulator(*LONG_RUN),
                  ["replace_random", "patch_randint", "reseed"], ("profiler",))]
        for name, call, plain_call, changes_made, makers in cases:
            for change in changes_made:
                for by in makers:
                    with self.subTest(call=name, change=change, by=by):
                        changes = Changes()
                        seen = []

                        def make_change():
                            seen.append(random.getstate())
                            getattr(changes, change)()

                        with changes.undone():
                            random.seed(SEED)
                            start = random.getstate()
                            with self.made_at_first_opening(by, make_change, start):
                                fast = outcome(call), changes.calls
                        self.assertEqual(len(seen), 1)
                        draws = draws_before(seen[0])
                        self.assertGreater(draws, 0)
                        self.assertEqual(fast, plain_with_change(change, draws, plain_call))

    def test_a_simulator_deleted_right_after_a_run_ended_draws_no_more(self):
        # Runs of one spin each (a loss limit of one stake, a goal that one
        # hit reaches) put every opening right after a run that ended, before
        # the next has drawn: deleting Vantor_Simulator there leaves the
        # generator as the opening saw it, as the plain loop's next lookup
        # would fail before its draw.
        changes = Changes()
        seen = []

        def delete_simulator():
            seen.append(random.getstate())
            changes.delete_simulator()

        with changes.undone(), short_candidates(100):
            random.seed(SEED)
            with self.made_at_first_opening("profiler", delete_simulator, random.getstate()):
                result = outcome(lambda: optimal(100, 1, 8))
        self.assertEqual(len(seen), 1)
        self.assertEqual(result, ((NameError, "name 'Vantor_Simulator' is not defined"), seen[0]))

    @contextlib.contextmanager
    def made_at_first_opening(self, by, change, start):
        if by == "profiler":
            def profile(frame, event, arg):
                if event == "call" and is_opening(frame):
                    sys.setprofile(None)
                    change()
            sys.setprofile(profile)
            try:
                yield
            finally:
                sys.setprofile(None)
            return

        # The handler runs at the first opening after a tick that finds the
        # generator moved: the native draws put it back only there.
        # A tick already pending when the timer stops still comes: once only.
        # A tick that comes while the handler runs runs it again, nested, at
        # the handler's next call or function entry: so it marks itself busy
        # before its first call, and a nested run finds the mark and returns.
        busy = made = False

        def handler(signum, frame):
            nonlocal busy, made
            if busy or made:
                return
            busy = True
            try:
                if random.getstate() != start:
                    made = True
                    signal.setitimer(signal.ITIMER_REAL, 0)
                    change()
            finally:
                busy = False
        saved = signal.signal(signal.SIGALRM, handler)
        signal.setitimer(signal.ITIMER_REAL, 0.0005, 0.0005)
        try:
            yield
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
            signal.signal(signal.SIGALRM, saved)

    def test_the_state_goes_back_when_a_later_candidate_raises(self):
        class Refused:
            def __le__(self, other):
                raise ValueError("not comparable")

        host = types.SimpleNamespace(get_base_units=lambda *table: [1, 0.5, Refused()])
        outcomes = []
        for randint_module in (random, stand_in(random.randint)):
            with mock.patch.object(Vantor, "Rovanti", host), \
                    mock.patch.object(Vantor, "random", randint_module):
                random.seed(SEED)
                outcomes.append(outcome(lambda: optimal(100, 10, 100)))
        self.assertEqual(outcomes[0][0], (ValueError, "not comparable"))
        self.assertEqual(outcomes[0], outcomes[1])

    def test_a_kept_callback_of_a_finished_run_is_refused(self):
        # A stand-in randint keeps the callable its caller hands the results
        # to, and calls it after the run. A fresh process, since a crash is
        # the fault.
        child = support.run_python("""
            import random, sys, types
            import Vantor

            kept = []

            def randint(a, b):
                kept.append(sys._getframe(1).f_locals["after_draw"])
                return random.randint(a, b)

            Vantor.random = types.ModuleType("random")
            Vantor.random.randint = randint
            print(Vantor.Vantor_Simulator(1, 100, 10, 100))
            Vantor.random = random
            Vantor.Vantor_Percentage(1, 100, 10, 100, "u", True)
            try:
                kept[0](17)
            except RuntimeError as error:
                print(error)
        """)
        self.assertEqual(child.returncode, 0, child.stderr)
        self.assertEqual(child.stdout.splitlines()[1:], ["the simulated run has ended"])

    def test_a_failed_write_back_leaves_the_generator_after_the_draws(self):
        # Each allocation of a short run's call fails in turn, once (28
        # spins, too few for the clock to be read: no opening). The call
        # then either gives its result or raises MemoryError, and the
        # generator is at its start (nothing drawn yet) or after the run's
        # draws, never in between, nor back at the start once drawn: the
        # write-back copies the state into the generator's own memory, which
        # no allocation can stop.
        child = support.run_python("""
            import _testcapi, random
            import Vantor

            args = (1, 1000, 100, 1000)
            Vantor.Vantor_Simulator(*args)
            random.seed(5)
            start = random.getstate()
            expected = Vantor.Vantor_Simulator(*args), random.getstate()
            outcomes = []
            succeeded = 0
            allocation = 0
            while succeeded < 20:
                allocation += 1
                random.seed(5)
                try:
                    _testcapi.set_nomemory(allocation, allocation + 1)
                    try:
                        result = Vantor.Vantor_Simulator(*args)
                    finally:
                        _testcapi.remove_mem_hooks()
                except MemoryError:
                    result = "MemoryError"
                state = random.getstate()
                where = {start: "start", expected[1]: "drawn"}.get(state, "elsewhere")
                outcomes.append((result, where))
                succeeded = succeeded + 1 if (result, state) == expected else 0
            print(expected[0], *(f"{result}:{where}" for result, where in outcomes))
        """)
        self.assertEqual(child.returncode, 0, child.stderr)
        expected, *outcomes = child.stdout.split()
        self.assertLessEqual(set(outcomes), {"MemoryError:start", "MemoryError:drawn",
                                             f"{expected}:drawn"})
        self.assertIn("MemoryError:drawn", outcomes)
        first_drawn = outcomes.index("MemoryError:drawn")
        self.assertNotIn("MemoryError:start", outcomes[first_drawn:])


class SelfCheckTest(unittest.TestCase):
    def test_an_interpreter_that_draws_otherwise_is_never_trusted(self):
        # Every new generator of the class is made to draw otherwise: the
        # module's own generator, and so every check of randint's way, stays
        # as it was, but the check on a private generator finds the
        # difference, and the process draws through randint from then on,
        # with the results of the plain path. A check that fails rather than
        # finds a difference sends that call through randint and leaves the
        # verdict open: once the class draws as before, the next call checks
        # again and draws natively. Ctrl-C in the check ends the call before
        # any draw of the shared generator, as it would end the plain path.
        code = """
            import _random, random, sys, types
            import Vantor

            def calls_into_random(call):
                called = []

                def profile(frame, event, arg):
                    if event == "call" and frame.f_code.co_filename == random.__file__:
                        called.append(frame.f_code.co_name)

                random.seed(7)
                sys.setprofile(profile)
                try:
                    result = call()
                except KeyboardInterrupt:
                    result = "interrupted"
                finally:
                    sys.setprofile(None)
                # The check makes 1000 draws, the plain path one a run or more.
                draws = called.count("randint")
                if result == "interrupted":
                    way = result
                else:
                    way = "randint" if draws > 1000 else "native"
                return result, random.getstate(), way, draws

            init = random.Random.__init__
            other = _random.Random(1)

            def drawn_otherwise(own, words):
                # The words `own` gives, from call `words` on those of `other`.
                calls = 0

                def getrandbits(k):
                    nonlocal calls
                    calls += 1
                    bits = own(k)
                    return other.getrandbits(k) if calls >= words else bits
                return getrandbits

            def failing_at(own, error, words):
                calls = 0

                def getrandbits(k):
                    nonlocal calls
                    calls += 1
                    if calls == words:
                        raise error
                    return own(k)
                return getrandbits

            def shadowing(self, *args):
                init(self, *args)
                own, twin = self.getrandbits, _random.Random(*args)
                {shadow}

            random.Random.__init__ = shadowing
            call = lambda: Vantor.Vantor_Percentage(1, 100, 10, 100, "u", True)
            first = calls_into_random(call)
            random.Random.__init__ = init
            later = calls_into_random(call)
            plain = types.ModuleType("random")
            plain.randint = random.randint
            Vantor.random = plain
            reference = calls_into_random(call)
            random.seed(7)
            before = random.getstate()
            # A call checks once at most: the plain path's draws and the check's.
            print(first[2], later[2], later[:2] == reference[:2],
                  first[:2] == (("interrupted", before) if first[2] == "interrupted"
                                else reference[:2]),
                  first[3] <= reference[3] + 1000)
        """
        # 1000 draws of the check take some 1700 words.
        cases = [("from the first draw", "self.getrandbits = other.getrandbits",
                  "randint randint True True True"),
                 ("alike", "pass", "native native True True True"),
                 ("late in the check", "self.getrandbits = drawn_otherwise(own, 1600)",
                  "randint randint True True True"),
                 ("alike, leaving another state",
                  "self.getrandbits = twin.getrandbits", "randint randint True True True"),
                 ("MemoryError in the check",
                  "self.getrandbits = failing_at(own, MemoryError, 900)",
                  "randint native True True True"),
                 ("KeyboardInterrupt in the check",
                  "self.getrandbits = failing_at(own, KeyboardInterrupt, 900)",
                  "interrupted native True True True")]
        for name, shadow, expected in cases:
            with self.subTest(name):
                child = support.run_python(code.format(shadow=shadow))
                self.assertEqual(child.returncode, 0, child.stderr)
                self.assertEqual(child.stdout.strip(), expected)


if __name__ == "__main__":
    unittest.main()
