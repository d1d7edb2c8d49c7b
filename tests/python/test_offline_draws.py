"""Where the simulator's draws come from: straight from random's shared
generator while nothing on randint's way there is replaced, through
random.randint in the namespace otherwise, with the same results and the
generator left in the same state either way."""
import _random
import contextlib
import fractions
import operator
import random
import sys
import unittest
from unittest import mock

import support  # noqa: F401  (the module path)
import Vantor
from offline_support import reference_simulator, seeded_run, stand_in

ARGUMENTS = [(1, 1000, 100, 1000), (0.1, 100, 20, 100), (2, 300.5, 50, 200.25),
             (True, 50, 10, 40.5), (fractions.Fraction(1, 4), 100, 20, 100)]


def setUpModule():
    # The process's first native draws come after a check that draws through
    # randint on a private generator, which a profiler would see.
    Vantor.Vantor_Simulator(1, 100, 10, 100)


@contextlib.contextmanager
def class_of_instance(cls):
    saved = random._inst.__class__
    random._inst.__class__ = cls
    try:
        yield
    finally:
        random._inst.__class__ = saved


@contextlib.contextmanager
def randint_of_the_class(replacement):
    with mock.patch.object(random.Random, "randint", replacement):
        with mock.patch.object(random, "randint", random._inst.randint):
            yield


@contextlib.contextmanager
def code_of(function, source, calls):
    """`function`'s code replaced, as a hot reloader does, by that of
    `source`, which may record into `_calls` of the module random."""
    defined = {}
    exec(source, random.__dict__, defined)
    saved = function.__code__
    with mock.patch.object(random, "_calls", calls, create=True):
        function.__code__ = next(iter(defined.values())).__code__
        try:
            yield
        finally:
            function.__code__ = saved


@contextlib.contextmanager
def randint_execd_into_random(calls):
    """A randint of the class defined anew in the module random's namespace."""
    defined = {}
    exec(RECORDING_RANDINT, random.__dict__, defined)
    with mock.patch.object(random, "_calls", calls, create=True):
        with randint_of_the_class(defined["randint"]):
            yield


RECORDING_RANDINT = ("def randint(self, a, b):\n"
                     "    _calls.append((a, b))\n"
                     "    return self.randrange(a, b + 1)\n")


def recording(function, calls):
    def recorded(*args):
        calls.append(args)
        return function(*args)
    return recorded


def patches(calls):
    """Each kind of replacement on randint's way to getrandbits, as a name, a
    context that makes it, and whether it records calls (each recording one
    otherwise doing what it replaces)."""
    Random = random.Random

    class Subclass(Random):
        def randrange(self, *args):
            calls.append(args)
            return super().randrange(*args)

    def put_back_standard_module(a, b):
        calls.append((a, b))
        Vantor.random = random
        return random.randint(a, b)

    def bound_getrandbits(instance):
        calls.append(instance)
        return _random.Random.getrandbits.__get__(instance)

    return [
        ("stand-in module", mock.patch.object(
            Vantor, "random", stand_in(recording(random.randint, calls)))),
        ("randint replaced", mock.patch.object(
            random, "randint", recording(random.randint, calls))),
        ("randint of the class, bound anew", randint_of_the_class(
            recording(random.Random.randint, calls))),
        ("randrange on the class", mock.patch.object(
            Random, "randrange", recording(Random.randrange, calls))),
        ("_randbelow on the class", mock.patch.object(
            Random, "_randbelow", recording(Random._randbelow, calls))),
        ("getrandbits on the class", mock.patch.object(
            Random, "getrandbits", recording(_random.Random.getrandbits, calls), create=True)),
        ("getrandbits a property of the class", mock.patch.object(
            Random, "getrandbits", property(bound_getrandbits), create=True)),
        ("attribute lookup on the class", mock.patch.object(
            Random, "__getattribute__", recording(object.__getattribute__, calls), create=True)),
        ("getrandbits on the C generator", mock.patch.object(
            _random.Random, "getrandbits", recording(_random.Random.getrandbits, calls))),
        ("_index of the module", mock.patch.object(
            random, "_index", recording(operator.index, calls))),
        ("randrange on the instance", mock.patch.object(
            random._inst, "randrange", recording(random._inst.randrange, calls), create=True)),
        ("getrandbits on the instance", mock.patch.object(
            random._inst, "getrandbits", recording(random._inst.getrandbits, calls), create=True)),
        ("instance of a subclass", class_of_instance(Subclass)),
        ("stand-in for the first spin only", mock.patch.object(
            Vantor, "random", stand_in(put_back_standard_module))),
        # Same names, same module, other objects: told apart by identity.
        ("code of randint replaced", code_of(Random.randint, RECORDING_RANDINT, calls)),
        ("code of _randbelow_with_getrandbits replaced", code_of(
            Random._randbelow_with_getrandbits,
            "def _randbelow_with_getrandbits(self, n):\n"
            "    _calls.append(n)\n"
            "    r = self.getrandbits(n.bit_length())\n"
            "    while r >= n:\n"
            "        r = self.getrandbits(n.bit_length())\n"
            "    return r\n", calls)),
        ("randint of the same name exec'd into random", randint_execd_into_random(calls)),
    ], [
        # The C generator's own state methods, which native draws read and
        # write the state with; randint never calls them, so a replaced one
        # must leave the draws to randint.
        ("another generator's state from the C generator's getstate", mock.patch.object(
            _random.Random, "getstate", lambda self, other=random.Random(5),
            getstate=_random.Random.getstate: getstate(other))),
        ("setstate on the C generator", mock.patch.object(
            _random.Random, "setstate", recording(_random.Random.setstate, calls))),
        # Replacements in C, which record nothing but change what is drawn.
        ("another generator's getrandbits on the instance", mock.patch.object(
            random._inst, "getrandbits", random.Random(5).getrandbits, create=True)),
        ("another C method as getrandbits", mock.patch.object(
            _random.Random, "getrandbits", _random.Random.random)),
        ("defaults of randrange changed", mock.patch.object(
            Random.randrange, "__defaults__", (None, 2))),
        ("_index another builtin named index", mock.patch.object(random, "_index", ().index)),
    ]


def outcome_of(simulator, args):
    random.seed(3)
    try:
        result = simulator(*args)
    except (TypeError, ValueError) as error:
        result = (type(error), str(error))
    return result, random.getstate()


class DrawPathTest(unittest.TestCase):
    def test_untouched_random_is_drawn_from_without_calling_randint(self):
        called = []

        def profile(frame, event, arg):
            if event == "call" and frame.f_code.co_filename == random.__file__:
                called.append(frame.f_code.co_name)

        for args in ARGUMENTS[:4]:
            with self.subTest(args=args):
                random.seed(11)
                sys.setprofile(profile)
                try:
                    result = Vantor.Vantor_Simulator(*args)
                finally:
                    sys.setprofile(None)
                state = random.getstate()
                self.assertEqual(called, [])
                self.assertEqual((result, state), seeded_run(11, reference_simulator, args))

    def test_fast_and_plain_paths_agree(self):
        plain = stand_in(random.randint)
        for args in ARGUMENTS[:4]:
            with self.subTest(args=args):
                for seed in range(200):
                    fast = seeded_run(seed, Vantor.Vantor_Simulator, args)
                    with mock.patch.object(Vantor, "random", plain):
                        self.assertEqual(seeded_run(seed, Vantor.Vantor_Simulator, args), fast)
        percentage = (0.1, 100, 20, 100, "u", True)
        fast = seeded_run(5, Vantor.Vantor_Percentage, percentage)
        with mock.patch.object(Vantor, "random", plain):
            self.assertEqual(seeded_run(5, Vantor.Vantor_Percentage, percentage), fast)

    def test_every_replacement_is_called_as_python_would_call_it(self):
        recording_patches, other_patches = patches([])
        for args in ARGUMENTS[:2] + ARGUMENTS[4:]:
            for index, (name, _) in enumerate(recording_patches + other_patches):
                with self.subTest(args=args, patch=name):
                    runs = []
                    for simulator in (Vantor.Vantor_Simulator, reference_simulator):
                        calls = []
                        recording_patches, other_patches = patches(calls)
                        with (recording_patches + other_patches)[index][1]:
                            runs.append((outcome_of(simulator, args), calls))
                    self.assertEqual(runs[0], runs[1])
                    self.assertEqual(bool(runs[0][1]), index < len(recording_patches))
                    if name in ("stand-in module", "randint replaced"):
                        self.assertEqual(set(runs[0][1]), {(0, 36)})

    def test_a_lookup_that_drops_the_generator_is_survived(self):
        # A key of random's namespace that collides with '_index' runs its
        # __eq__ in each lookup of that name: armed, it drops the module's
        # only references to its generator during the call, in the check of
        # randint's way, and has the memory reused. The call then gives what
        # the plain path gives: the first draw's randint is already bound,
        # the next finds None. A fresh process, since a crash is the fault.
        child = support.run_python("""
            import operator, random
            import Vantor

            armed = False

            class Colliding:
                def __hash__(self):
                    return hash("_index")

                def __eq__(self, other):
                    global armed
                    if armed:
                        armed = False
                        random._inst = random.randint = None
                        filler.extend(b"\\xff" * n for n in range(2400, 2700) for _ in range(4))
                    return False

            Vantor.Vantor_Simulator(1, 100, 10, 100)
            generator = random.Random(5)
            random._inst, random.randint = generator, generator.randint
            del generator
            filler = []
            # Behind a freed slot, so that lookups of '_index' meet it first.
            del random._index
            vars(random)[Colliding()] = None
            random._index = operator.index
            for call in ("the simulator", "the plain path"):
                if call == "the plain path":
                    generator = random.Random(5)
                    random._inst, random.randint = generator, generator.randint
                    del generator
                    Vantor.random = type(random)("random")
                    Vantor.random.randint = lambda a, b: random.randint(a, b)
                armed = True
                try:
                    print(Vantor.Vantor_Simulator(1, 1000, 100, 1000))
                except TypeError as error:
                    print(error)
        """)
        self.assertEqual((child.returncode, child.stdout),
                         (0, "'NoneType' object is not callable\n" * 2), child.stderr)


    def test_a_key_of_another_kind_added_between_two_calls_is_seen(self):
        # After a call that drew natively, a key that is no str, colliding
        # with 'randint' and placed before it, joins random's namespace: the
        # next call leaves it to the interpreter, whose lookup of randint
        # compares it once a spin, as the plain Python loop's does.
        child = support.run_python("""
            import random
            import Vantor
            from offline_support import reference_simulator

            compared = []

            class Colliding:
                def __hash__(self):
                    return hash("randint")

                def __eq__(self, other):
                    compared.append(other)
                    return False

            Vantor.Vantor_Simulator(1, 100, 10, 100)
            randint = random.randint
            del random.randint
            vars(random)[Colliding()] = None
            random.randint = randint
            runs = []
            for simulator in (Vantor.Vantor_Simulator, reference_simulator):
                random.seed(5)
                compared.clear()
                runs.append((simulator(1, 1000, 100, 1000), random.getstate(), len(compared)))
            print(runs[0] == runs[1], runs[0][2] > 1)
        """, path=(support.MODULE_DIR, support.FAKES_DIR, support.HERE))
        self.assertEqual((child.returncode, child.stdout), (0, "True True\n"), child.stderr)

if __name__ == "__main__":
    unittest.main()
