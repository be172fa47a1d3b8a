"""The README's length check: where its count of lines stops passing."""
import contextlib
import io
import pathlib
import tempfile
import unittest

from learn.docs import readme_length


class LengthTest(unittest.TestCase):
    def test_the_most_lines_pass_and_one_more_fails(self):
        cases = [
            ("at the limit", "line\n" * 180, 0),
            ("at the limit, with no newline at its end", "line\n" * 179 + "line", 0),
            ("one over", "line\n" * 181, 1),
            ("one over in empty lines", "line\n" * 180 + "\n", 1),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "README.md"
            for name, text, status in cases:
                with self.subTest(name):
                    path.write_text(text, encoding="utf-8")
                    said = io.StringIO()
                    with contextlib.redirect_stdout(io.StringIO()), \
                            contextlib.redirect_stderr(said):
                        self.assertEqual(readme_length.main([str(path), "--most", "180"]), status)
                    if status:
                        self.assertIn("has 181 lines, more than 180: move", said.getvalue())


if __name__ == "__main__":
    unittest.main()
