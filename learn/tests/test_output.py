"""The probe's count of what a run writes against its limits of rows and
bytes: what it keeps of each write, and when the run must stop."""
import unittest

from learn.record.output import Output


class OutputTest(unittest.TestCase):
    def test_what_each_write_keeps_and_when_the_run_stops(self):
        cases = [
            # (what, max rows, max bytes, the writes, [(kept, past the limits)])
            ("within the limits", 3, 100, ["a\n", "b\n"], [("a\n", False), ("b\n", False)]),
            ("cut after the last row's newline", 2, 100, ["a\nb\nc\n"], [("a\nb\n", True)]),
            # An empty row 0 is no row: the limit counts one newline more.
            ("a leading newline opens row 1", 2, 100, ["\n  a\n  b\n  c"],
             [("\n  a\n  b\n", True)]),
            ("nothing kept once past the limit", 1, 100, ["a\n", "b\n"],
             [("a\n", False), (None, True)]),
            ("a row in pieces counts once", 1, 100, ["a", "b", "\n"],
             [("a", False), ("b", False), ("\n", False)]),
            ("past the bytes", 10, 3, ["ab", "cd"], [("ab", False), ("cd", True)]),
        ]
        for name, max_rows, max_bytes, writes, expected in cases:
            with self.subTest(name):
                output, seen = Output(max_rows, max_bytes), []
                for data in writes:
                    kept = output.within(data)
                    seen.append((kept, True if kept is None else output.add(kept, data)))
                self.assertEqual(seen, expected)

    def test_a_write_goes_on_with_the_row_the_last_one_left_open(self):
        output = Output(10, 100)
        answers = []
        for data in ["a", "b\n", "c\nd", "\n"]:
            answers.append(output.continues_row(data))
            output.add(output.within(data), data)
        self.assertEqual(answers, [False, True, False, True])


if __name__ == "__main__":
    unittest.main()
