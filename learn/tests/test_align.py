"""The one alignment of two runs: an experiment's diff and its page's marks
say the same of a long run that lacks one row."""
import unittest

from learn.experiment import compare
from learn.page import make_page

# A run as long as a learner's loop makes: six texts over and over, none of
# them unique and each far more often than 1% of the rows.
TEXTS = ["  C()", "  B()", "  D()", "  ~D()", "  ~B()", "  ~C()"]
BASE = [TEXTS[i * i % len(TEXTS)] for i in range(241)]
DROPPED = 120  # the index, in BASE, of the row the run lacks


def record(texts, program):
    return {"program": program, "objects": [],
            "rows": [{"row": i + 1, "text": text, "object": None}
                     for i, text in enumerate(texts)]}


class OneRowDroppedTest(unittest.TestCase):
    def setUp(self):
        self.run = BASE[:DROPPED] + BASE[DROPPED + 1:]
        self.assertEqual((len(BASE), len(self.run)), (241, 240))

    def test_the_diff_removes_one_row(self):
        rows = list(zip(self.run, [None] * len(self.run)))
        base = list(zip(BASE, [None] * len(BASE)))
        self.assertEqual(compare.hunks_of(base, rows),
                         [("120,3", "120,2", [(" ", "  B()", None), ("-", "  C()", None),
                                              (" ", "  B()", None)])])

    def test_the_page_marks_one_missing_row(self):
        marks = make_page.departures(record(self.run, "run"), record(BASE, "base"))
        self.assertEqual([(i, mark) for i, mark in enumerate(marks["rows"])
                          if mark["added"] or mark["missing"] or "object_was" in mark],
                         [(120, {"added": False, "missing": [{"row": 121, "text": "  C()"}]})])
        self.assertEqual(marks["after_last"], [])


if __name__ == "__main__":
    unittest.main()
