"""How output is cut into rows, and which write owns each."""
import unittest

from learn.record import rows


class SplitTest(unittest.TestCase):
    def test_rows_and_their_writes(self):
        cases = [
            ("each newline opens a row", ["\n  a", "\n  b"], [(1, "  a", 0), (2, "  b", 1)]),
            ("the final newline closes the last row", ["\n  a", "\n\n"],
             [(1, "  a", 0), (2, "", 1)]),
            ("a single final newline opens nothing", ["\n  a\n"], [(1, "  a", 0)]),
            ("text before the first newline is row 0", ["x", "\ny"], [(0, "x", 0), (1, "y", 1)]),
            # Lines ended, not begun, by their newline: each row is its own
            # write's, not the write before it, which wrote the newline.
            ("lines ended with a newline", ["a\n", "b\n", "c\n"],
             [(0, "a", 0), (1, "b", 1), (2, "c", 2)]),
            ("a line written in parts", ["\n  ", "abc", "\n"], [(1, "  abc", 0)]),
            ("a row's first character decides", ["a\n", "\n", "b"],
             [(0, "a", 0), (1, "", 1), (2, "b", 2)]),
            ("an empty row is the write's that closes it", ["x\n", "\n", "y\n"],
             [(0, "x", 0), (1, "", 1), (2, "y", 2)]),
            ("empty rows", ["\n\n\n\n"], [(1, "", 0), (2, "", 0), (3, "", 0)]),
            ("no output", [], []),
            ("only a newline", ["\n"], []),
        ]
        for name, chunks, expected in cases:
            with self.subTest(name):
                self.assertEqual(rows.split(chunks), expected)

    def test_a_transcript_splits_as_its_writes_do(self):
        chunks = ["\n  Title", "\n  ==", "\n  x", "\n\n"]
        self.assertEqual(rows.of_transcript("".join(chunks)),
                         [(number, text) for number, text, _ in rows.split(chunks)])


if __name__ == "__main__":
    unittest.main()
