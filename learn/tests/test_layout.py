"""C++ laid out for a narrow column: where lines break, and what a layout
may never change."""
import unittest

from learn.docs import layout


class FitTest(unittest.TestCase):
    def test_lines_broken_to_fit(self):
        cases = [
            ("a string cut where it is, its parts under each other",
             '  std::cout << "\\n  -- one two three four";',
             '  std::cout << "\\n  -- one two "\n'
             '               "three four";'),
            ("a string cut where it is in a call, where that takes fewer lines",
             '  print("alpha beta gamma delta epsilon", 1);',
             '  print("alpha beta gamma delta "\n'
             '        "epsilon", 1);'),
            ("a call broken after its parenthesis, where that takes no more lines",
             '  utilities::print("alpha beta gamma delta epsilon", 1);',
             '  utilities::print(\n'
             '      "alpha beta gamma delta "\n'
             '      "epsilon", 1);'),
            ("a break before an operator, which begins the next line",
             "  const int total = first_value + second_value;",
             "  const int total = first_value\n"
             "      + second_value;"),
            ("a comment's words rewrapped as one paragraph",
             "  // one two three four five six seven eight\n  // nine",
             "  // one two three four five six\n  // seven eight nine"),
            ("lines that fit, and comments that fit, kept as they are",
             "int f() {\n  // short\n  // lines\n  return 0;\n}",
             "int f() {\n  // short\n  // lines\n  return 0;\n}"),
            ("a directive, and code with a comment after it, left whole",
             "#if defined(SOME_LONG_NAME) && defined(ANOTHER)\n  f(first, second);  // a note",
             "#if defined(SOME_LONG_NAME) && defined(ANOTHER)\n  f(first, second);  // a note"),
            ("what cannot be broken is left whole",
             "  a_name_much_longer_than_the_column_is_wide_here;",
             "  a_name_much_longer_than_the_column_is_wide_here;"),
            ("a string with no space to cut at is left whole",
             '  s = "abcdefghijklmnopqrstuvwxyzabcdefghijkl";',
             '  s =\n      "abcdefghijklmnopqrstuvwxyzabcdefghijkl";'),
        ]
        for name, code, expected in cases:
            with self.subTest(name):
                self.assertEqual(layout.fit(code, 34), expected)

    def test_every_line_that_can_fit_does_and_the_code_is_the_same(self):
        code = ('int main() {\n  utilities::printTitle("Demonstrating Operations of Compound '
                'Objects", \'=\');\n  std::cout << "\\n  -- operations due to program exit";\n'
                '  // A prvalue built from d, not d itself: the result is always\n'
                '  // move-constructed, because there is no named return value left.\n}')
        laid = layout.fit(code, 40)
        self.assertLessEqual(max(len(line) for line in laid.split("\n")), 40)
        self.assertEqual(layout.tokens(laid), layout.tokens(code))


class TokensTest(unittest.TestCase):
    def test_what_a_layout_may_and_may_not_change(self):
        cases = [
            ("adjacent literals are one", '"ab cd";', '"ab "\n  "cd";', True),
            ("spaces and breaks between tokens", "f(a, b);", "f(\n    a,\n    b);", True),
            ("a comment's wrapping", "// one two\n// three", "// one\n// two three", True),
            ("a space inside a literal", '"ab cd";', '"abcd";', False),
            ("a literal's cut moved out of it", '"a" "b";', '"a", "b";', False),
            ("a word of a comment", "// one two", "// one too", False),
            ("two operators that a break would make one", "a + +b;", "a ++b;", False),
        ]
        for name, before, after, same in cases:
            with self.subTest(name):
                self.assertEqual(layout.tokens(before) == layout.tokens(after), same)


if __name__ == "__main__":
    unittest.main()
