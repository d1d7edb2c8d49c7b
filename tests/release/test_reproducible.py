"""Two builds of the same sources, in folders at different paths, give the
same bytes: both modules for both platforms, and both release zips."""
import glob
import hashlib
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
CMAKE = os.environ.get("VANTOR_CMAKE", "cmake")
BUILT = ["build/modules/*.so", "build-windows/modules/*.pyd", "dist/*.zip"]


def copy_sources(into):
    """The tree as it stands, without what the builds and git keep."""
    listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            cwd=SOURCE, capture_output=True, check=True).stdout
    for name in filter(None, listed.decode().split("\0")):
        if os.path.isfile(os.path.join(SOURCE, name)):
            os.makedirs(os.path.join(into, os.path.dirname(name)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, name), os.path.join(into, name))


def release_build(folder):
    """{file: its SHA-256} of what the release build made in `folder`."""
    environment = {key: value for key, value in os.environ.items()
                   if key != "SOURCE_DATE_EPOCH"}
    for step in (["--preset", "release", f"-DVANTOR_PYTHON={os.environ['VANTOR_PYTHON']}"],
                 ["--build", "--preset", "release"]):
        done = subprocess.run([CMAKE, *step], cwd=folder, capture_output=True, text=True,
                              env=environment, timeout=900)
        if done.returncode:
            raise AssertionError(f"cmake {' '.join(step)} in {folder}:\n{done.stdout[-3000:]}"
                                 f"{done.stderr[-3000:]}")
    digests = {}
    for pattern in BUILT:
        for path in glob.glob(os.path.join(folder, pattern)):
            with open(path, "rb") as file:
                digests[os.path.relpath(path, folder)] = hashlib.sha256(file.read()).hexdigest()
    return digests


class ReproducibleTest(unittest.TestCase):
    maxDiff = None

    def test_two_builds_at_different_paths_give_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as scratch:
            folders = [os.path.join(scratch, "one"), os.path.join(scratch, "second", "clone")]
            builds = []
            for folder in folders:
                copy_sources(folder)
                builds.append(release_build(folder))
        self.assertEqual(len(builds[0]), 6, builds[0])
        self.assertEqual(builds[0], builds[1])


if __name__ == "__main__":
    unittest.main()
