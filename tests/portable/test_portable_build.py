"""A build of the SSE2 draw paths only (-DVANTOR_PORTABLE=ON): it builds,
offers those paths alone, the one on SSSE3 and the popcount where the
processor has them, and its draws pass the unit tests."""
import os
import subprocess
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
CMAKE = os.environ.get("VANTOR_CMAKE", "cmake")


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=900, **options)


def has_ssse3_and_popcount():
    with open("/proc/cpuinfo") as cpuinfo:
        flags = next((line.split() for line in cpuinfo if line.startswith("flags")), [])
    return "ssse3" in flags and "popcnt" in flags


class PortableBuildTest(unittest.TestCase):
    def test_offers_the_sse2_paths_and_passes_the_unit_tests(self):
        with tempfile.TemporaryDirectory() as binary_dir:
            configured = run([CMAKE, "-S", SOURCE, "-B", binary_dir, "-G", "Ninja",
                              "-DCMAKE_BUILD_TYPE=Release", "-DVANTOR_PORTABLE=ON",
                              "-DVANTOR_BUILD_TESTS=ON",
                              f"-DVANTOR_PYTHON={os.environ['VANTOR_PYTHON']}"])
            self.assertEqual(configured.returncode, 0, configured.stderr[-2000:])
            built = run([CMAKE, "--build", binary_dir, "--target", "vantor_word_floor",
                         "vantor_unit_tests"])
            self.assertEqual(built.returncode, 0, built.stdout[-2000:])

            floor = run([os.path.join(binary_dir, "bench", "vantor_word_floor"), "624", "1"])
            self.assertEqual(floor.returncode, 0, floor.stderr)
            paths = [dict(field.split("=") for field in line.split())["path"]
                     for line in floor.stdout.splitlines()]
            self.assertEqual(paths,
                             ["portable", "ssse3"] if has_ssse3_and_popcount() else ["portable"])

            tests = run([os.path.join(binary_dir, "tests", "vantor_unit_tests")])
            self.assertEqual(tests.returncode, 0, tests.stdout[-3000:])


if __name__ == "__main__":
    unittest.main()
