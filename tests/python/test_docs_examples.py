"""The docs' `>>>` examples, each run by doctest in a fresh interpreter whose
current folder is an empty temporary one, so that no example depends on
another's imports or files and a stale output fails here."""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

import support

ROOT = os.path.dirname(os.path.dirname(support.HERE))
DOCS = [os.path.join(ROOT, "README.md"), *sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))]
ENVIRONMENT = dict(os.environ, PYTHONPATH=os.pathsep.join(
    [support.MODULE_DIR, support.FAKES_DIR, support.HERE]))
FENCE = re.compile(r"^```(\w*)\n(.*?)^```$", re.MULTILINE | re.DOTALL)

RUN_BLOCK = """
import doctest, sys
example = sys.stdin.read()
test = doctest.DocTestParser().get_doctest(example, {}, sys.argv[1], sys.argv[1], 0)
runner = doctest.DocTestRunner(optionflags=doctest.REPORT_NDIFF)
runner.run(test)
sys.exit(1 if runner.failures else 0)
"""


def examples(path):
    """Each fenced block holding `>>>` in the file, as (line, language, text)."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    for match in FENCE.finditer(text):
        if ">>>" in match.group(2):
            yield text.count("\n", 0, match.start()) + 1, match.group(1), match.group(2)


class DocsExamples(unittest.TestCase):
    def test_every_example_gives_its_output(self):
        ran = 0
        for path in DOCS:
            for line, language, block in examples(path):
                name = f"{os.path.relpath(path, ROOT)}:{line}"
                with self.subTest(name):
                    self.assertEqual(language, "pycon", "an example is written as a pycon block")
                    with tempfile.TemporaryDirectory() as folder:
                        done = subprocess.run([sys.executable, "-c", RUN_BLOCK, name],
                                              input=block, capture_output=True, text=True,
                                              cwd=folder, env=ENVIRONMENT, timeout=300)
                    self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                ran += 1
        self.assertGreater(ran, 0)


if __name__ == "__main__":
    unittest.main()
