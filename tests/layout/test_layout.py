"""The house's floors, read from the sources' own #include lines: each folder
includes only from its own floor and those below it, and no two files include
each other, however indirectly."""
import os
import re
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)

# folder -> the folders (its own included) whose headers it may include
FLOORS = {
    "vantor/core": {"vantor/core"},
    "common/py": {"common/py"},
    "vantor/host": {"vantor/host", "common/py"},
    "vantor/settings": {"vantor/settings", "vantor/host", "vantor/core", "common/py"},
    "vantor/session": {"vantor/session", "vantor/settings", "vantor/host", "vantor/core",
                       "common/py"},
    "vantor/offline": {"vantor/offline", "vantor/host", "vantor/core", "common/py"},
    "vantor/exports": {"vantor/exports", "vantor/session", "vantor/offline", "vantor/settings",
                       "vantor/host", "vantor/core", "common/py"},
    "add_strategy": {"add_strategy", "common/py"},
    "lab": {"lab", "vantor/core", "common/py"},
}
OURS = tuple(FLOORS)
# Headers of the interpreter, which only the layer over its C API may include.
INTERPRETER = {"Python.h"}


def sources():
    for folder in FLOORS:
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith((".cpp", ".hpp")):
                path = f"{folder}/{name}"
                with open(os.path.join(ROOT, path), encoding="utf-8") as file:
                    yield path, INCLUDE.findall(file.read())


def folder_of(path):
    return path.rsplit("/", 1)[0]


class LayoutTest(unittest.TestCase):
    def setUp(self):
        self.includes = dict(sources())

    def test_every_folder_of_ours_is_placed_on_a_floor(self):
        for top in ("vantor", "common"):
            for entry in os.listdir(os.path.join(ROOT, top)):
                if os.path.isdir(os.path.join(ROOT, top, entry)):
                    self.assertIn(f"{top}/{entry}", FLOORS)
        stray = [name for name in os.listdir(os.path.join(ROOT, "vantor"))
                 if name.endswith((".cpp", ".hpp"))]
        self.assertEqual(stray, [])

    def test_includes_point_to_the_same_floor_or_below(self):
        for path, included in self.includes.items():
            allowed = FLOORS[folder_of(path)]
            for header in included:
                with self.subTest(file=path, include=header):
                    if header in INTERPRETER:
                        self.assertEqual(folder_of(path), "common/py")
                    elif header.startswith(OURS):
                        self.assertIn(folder_of(header), allowed)
                        self.assertIn(header, self.includes)

    def test_no_file_reaches_itself(self):
        def reach(start):
            seen, todo = set(), [start]
            while todo:
                for header in self.includes.get(todo.pop(), []):
                    if header in self.includes and header not in seen:
                        seen.add(header)
                        todo.append(header)
            return seen

        for path in self.includes:
            with self.subTest(file=path):
                self.assertNotIn(path, reach(path))


if __name__ == "__main__":
    unittest.main()
