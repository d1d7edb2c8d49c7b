"""Every relative link of the README, CONTRIBUTING.md and docs/*.md names a file
of the tree, and every #anchor a heading of the page it points into."""
import glob
import os
import re
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGES = [os.path.join(ROOT, name) for name in ("README.md", "CONTRIBUTING.md")] + sorted(
    glob.glob(os.path.join(ROOT, "docs", "*.md")))
FENCED = re.compile(r"^```.*?^```$", re.MULTILINE | re.DOTALL)
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#+ (.*)$", re.MULTILINE)


def text_of(path):
    """The page without its fenced blocks, whose brackets and # lines are code."""
    with open(path, encoding="utf-8") as file:
        return FENCED.sub("", file.read())


def anchors_in(text):
    """The anchors a Markdown renderer gives the headings: lower case,
    punctuation dropped, blanks as hyphens, a repeated one numbered."""
    seen = {}
    for heading in HEADING.findall(text):
        anchor = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        count = seen.get(anchor, 0)
        seen[anchor] = count + 1
        yield anchor if count == 0 else f"{anchor}-{count}"


class DocsLinks(unittest.TestCase):
    def test_every_relative_link_resolves(self):
        checked = 0
        for page in PAGES:
            for target in LINK.findall(text_of(page)):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(page=os.path.relpath(page, ROOT), target=target):
                    path, _, anchor = target.partition("#")
                    resolved = (os.path.normpath(os.path.join(os.path.dirname(page), path))
                                if path else page)
                    self.assertTrue(os.path.exists(resolved), f"{resolved} does not exist")
                    if anchor:
                        self.assertIn(anchor, set(anchors_in(text_of(resolved))))
                checked += 1
        self.assertGreater(checked, 0)

    def test_anchors_are_the_renderers(self):
        text = "# `Add_strategy_Vantor`\n## Threads, Ctrl-C and exit\n## Notes\n### Notes\n"
        self.assertEqual(list(anchors_in(text)),
                         ["add_strategy_vantor", "threads-ctrl-c-and-exit", "notes", "notes-1"])


if __name__ == "__main__":
    unittest.main()
