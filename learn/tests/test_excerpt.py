"""The README's excerpt of the driver: which lines of a source it takes."""
import unittest

from learn.docs import excerpt, layout, markdown

SOURCE = """namespace {

D makeD();  // declared first, defined below

D remakeD() {
  return D();
}

D makeD() {
  D d;
  {
    U u;
  }
  return D(std::move(d));
}

}  // namespace

int main() {
  const D d = makeD();
  return 0;
}
"""


class FunctionTest(unittest.TestCase):
    def test_definitions_whole_and_by_their_own_name(self):
        cases = [
            ("makeD", "D makeD() {\n  D d;\n  {\n    U u;\n  }\n  return D(std::move(d));\n}"),
            ("remakeD", "D remakeD() {\n  return D();\n}"),
            ("main", "int main() {\n  const D d = makeD();\n  return 0;\n}"),
        ]
        for name, expected in cases:
            with self.subTest(name):
                self.assertEqual(excerpt.function(SOURCE, name), expected)

    def test_a_function_the_source_does_not_define(self):
        with self.assertRaisesRegex(excerpt.ExcerptError, r"no function useU\(\)"):
            excerpt.function(SOURCE, "useU")
        with self.assertRaisesRegex(excerpt.ExcerptError, "no closing brace"):
            excerpt.function("int main() {\n  return 0;\n  }\n", "main")

    def test_the_part_shows_both_functions_in_order(self):
        made = excerpt.excerpt(SOURCE, "demo/src/main.cpp")
        self.assertTrue(made.startswith("```cpp\n// demo/src/main.cpp\nD makeD() {"))
        self.assertLess(made.index("D makeD()"), made.index("int main()"))
        self.assertTrue(made.endswith("}\n```\n"))

    def test_the_part_fits_a_phone_as_the_same_code(self):
        source = ('D makeD() {\n  // A comment long enough to be wrapped onto a second line of '
                  'its own.\n  return D();\n}\n\nint main() {\n  print("A title much too '
                  'long for a phone", \'=\');\n  return 0;\n}\n')
        made = excerpt.excerpt(source, "demo/src/main.cpp")
        lines = made.split("\n")[2:-2]
        self.assertLessEqual(max(map(len, lines)), markdown.CODE_COLUMNS)
        whole = "\n\n".join(excerpt.function(source, name) for name in excerpt.FUNCTIONS)
        self.assertEqual(layout.tokens("\n".join(lines)), layout.tokens(whole))


if __name__ == "__main__":
    unittest.main()
