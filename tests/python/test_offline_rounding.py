"""The simulator's native round(x, 2) against the interpreter's own, bit for
bit, on millions of values chosen where rounding is hard."""
import array
import math
import os
import random
import struct
import subprocess
import tempfile
import unittest

import support  # noqa: F401  (the module path)

CHECKER = os.environ.get("VANTOR_ROUNDING_CHECKER", "")
if not CHECKER:
    raise RuntimeError("VANTOR_ROUNDING_CHECKER must name the rounding checker program; "
                       "run the tests through CTest")


def around(x, ulps):
    """The doubles from `ulps` below x to `ulps` above it."""
    below, above = [x], [x]
    for _ in range(ulps):
        below.append(math.nextafter(below[-1], -math.inf))
        above.append(math.nextafter(above[-1], math.inf))
    return below[:0:-1] + above


def hard_values(rng):
    values = [0.0, -0.0, math.inf, -math.inf, math.nan, 5e-324, -5e-324,
              2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308]
    # Halves of a cent, from small amounts to beyond the fast path's range.
    for scale in (10**4, 10**7, 10**10, 10**13, 2**44 * 100, 2**53):
        for _ in range(40_000):
            values += around((rng.randrange(-scale, scale) + 0.5) / 100, 3)
    # Exact binary halves: (2m + 1) / 8 times 100 ends in .5 exactly.
    values += [(2 * rng.randrange(-2**48, 2**48) + 1) / 8 for _ in range(100_000)]
    # Amounts in cents, as balances are, and a little off them.
    for _ in range(100_000):
        values += around(rng.randrange(-10**10, 10**10) / 100, 1)
    # Any bit pattern at all, then magnitudes from tiny to huge.
    values += struct.unpack(f"{300_000}d", rng.randbytes(8 * 300_000))
    values += [rng.choice((-1, 1)) * 2.0 ** rng.uniform(-1074, 1023) for _ in range(200_000)]
    values += [rng.choice((-1, 1)) * 2.0 ** rng.uniform(40, 60) for _ in range(100_000)]
    return values


class InterpreterRoundingTest(unittest.TestCase):
    def test_native_rounding_is_the_interpreters(self):
        values = hard_values(random.Random(1789))
        self.assertGreater(len(values), 2_000_000)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "values.bin")
            with open(path, "wb") as file:
                array.array("d", values).tofile(file)
                array.array("d", [round(x, 2) for x in values]).tofile(file)
            checked = subprocess.run([CHECKER, path], capture_output=True, text=True,
                                     timeout=300)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertIn(f"{len(values)} values, 0 differ", checked.stdout)


if __name__ == "__main__":
    unittest.main()
