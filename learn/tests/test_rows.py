"""How output is cut into rows, and which write owns each."""
import itertools
import random
import unittest

from learn.record import rows, run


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

    def test_the_writes_that_hold_each_row_s_text(self):
        cases = [
            # Two statements, one row: its text is in both writes.
            ("a row in two writes", ["end", " of main\n"], [(0, "end of main", 0, 1)]),
            # The newline that ends a row is none of its text.
            ("a newline written before the next row", ["\n  a", "\n  b"],
             [(1, "  a", 0, 0), (2, "  b", 1, 1)]),
            ("an empty row is its closing write's", ["a\n", "\n", "b"],
             [(0, "a", 0, 0), (1, "", 1, 1), (2, "b", 2, 2)]),
            ("a row in three writes, then one", ["a", "b", "c\nd\n"],
             [(0, "abc", 0, 2), (1, "d", 2, 2)]),
        ]
        for name, chunks, expected in cases:
            with self.subTest(name):
                self.assertEqual(rows.spans(chunks), expected)

    def test_a_transcript_splits_as_its_writes_do(self):
        chunks = ["\n  Title", "\n  ==", "\n  x", "\n\n"]
        self.assertEqual(rows.of_transcript("".join(chunks)),
                         [(number, text) for number, text, _ in rows.split(chunks)])


class ContinuesRowTest(unittest.TestCase):
    def test_which_writes_own_no_row(self):
        cases = [
            # (what, the last character before, the write, whether it owns no row)
            ("the middle of a line", "a", "b", True),
            ("the end of a line", "a", "b\n", True),
            ("a newline alone after text", "a", "\n", True),
            ("text after its newline begins a row", "a", "b\nc", False),
            ("an empty row it closes", "a", "\n\n", False),
            ("after a newline, the next row", "\n", "b", False),
            ("the first write", None, "b", False),
            # A byte of a character the write may end: the character moves
            # into the write, and may begin the row.
            ("after a byte that is not ASCII", "\xc3", "\xa9\n", False),
        ]
        for name, last, chunk, expected in cases:
            with self.subTest(name):
                self.assertIs(rows.continues_row(last, chunk), expected)

    def test_a_write_said_to_own_no_row_owns_none_in_any_output(self):
        # Every split into writes of many outputs, whose bytes the record
        # reads as UTF-8 as it does a run's: the probe reads no frames at
        # such a write, so it must own no row at all.
        pieces = ["a", "b", "\n", "\xc3", "\xa9"]
        generator = random.Random(7)
        outputs = ["".join(generator.choice(pieces) for _ in range(generator.randint(1, 9)))
                   for _ in range(400)]
        for output in outputs:
            for cuts in itertools.combinations(range(1, len(output)), min(2, len(output) - 1)):
                chunks = [output[start:end] for start, end in
                          zip((0, *cuts), (*cuts, len(output)))]
                writes = [{"data": chunk} for chunk in chunks]
                run.as_text(writes)
                owners = {owner for _, _, owner in rows.split([each["data"] for each in writes])}
                for index, chunk in enumerate(chunks[1:], 1):
                    if rows.continues_row(chunks[index - 1][-1], chunk):
                        with self.subTest(chunks=chunks, index=index):
                            self.assertNotIn(index, owners)


if __name__ == "__main__":
    unittest.main()
