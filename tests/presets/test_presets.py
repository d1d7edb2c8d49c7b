"""The presets on a machine without GoogleTest: the demo's configures, the
test workflow's stops and names what is missing."""
import os
import subprocess
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
# Hides the system's GoogleTest (under /usr, and / through the merged /lib).
WITHOUT_GTEST = "-DCMAKE_IGNORE_PREFIX_PATH=/usr;/"


def configure(preset, binary_dir):
    return subprocess.run(
        [os.environ.get("VANTOR_CMAKE", "cmake"), "--preset", preset, "-B", binary_dir,
         WITHOUT_GTEST, f"-DVANTOR_PYTHON={os.environ['VANTOR_PYTHON']}"],
        cwd=SOURCE, capture_output=True, text=True, timeout=300)


class WithoutGoogleTestTest(unittest.TestCase):
    def test_demo_configures_and_tests_do_not(self):
        for preset, configures in [("demo", True), ("default", False)]:
            with self.subTest(preset), tempfile.TemporaryDirectory() as binary_dir:
                result = configure(preset, binary_dir)
                self.assertEqual(result.returncode == 0, configures, result.stderr[-2000:])
                if not configures:
                    self.assertIn("Could NOT find GTest", result.stderr)


if __name__ == "__main__":
    unittest.main()
