#!/usr/bin/env python3
"""readme_examples.py on small READMEs: which results it reads where, in each
form a README may state them, and the examples it refuses, so that none is
left unchecked by being written another way."""
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_examples  # pylint: disable=wrong-import-position

# What the made program checks: the place, the code and the stated literal.
CHECK = re.compile(r'::readme::expect\("R\.md:(\d+)", "((?:[^"\\]|\\.)*)", .*'
                   r'::readme::Stated<[^{]*\{(.*)\}\);$')


def made(markdown):
    """The program readme_examples.py makes from `markdown`, as R.md."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "R.md")
        with open(path, "w", encoding="utf-8") as readme:
            readme.write(markdown)
        cwd = os.getcwd()
        os.chdir(folder)
        try:
            return readme_examples.program(readme_examples.pathlib.Path("R.md"))
        finally:
            os.chdir(cwd)


def checks(markdown):
    """[(README line, code, literal)] of every check the program makes."""
    found = []
    for line in made(markdown).split("\n"):
        match = CHECK.search(line.strip())
        if match:
            code = match.group(2).replace('\\"', '"').replace("\\\\", "\\")
            found.append((int(match.group(1)), code, match.group(3)))
    return found


def cpp(*lines):
    return "text\n\n```cpp\n" + "\n".join(lines) + "\n```\n"


class ResultsTest(unittest.TestCase):
    def test_each_form_of_a_stated_result(self):
        cases = [
            ("on the statement's line",
             cpp('utilities::f(1);  // "one"'),
             [(4, "utilities::f(1)", '"one"')]),
            ("alone on the line after",
             cpp("utilities::f(1);", '// "one"'),
             [(4, "utilities::f(1)", '"one"')]),
            ("after a statement of two lines",
             cpp("utilities::f(1) +", "    utilities::g(2);", '// "one two"'),
             [(4, "utilities::f(1) + utilities::g(2)", '"one two"')]),
            ("on the last line of a statement of two lines",
             cpp("utilities::f(1) +", '    utilities::g(2);  // "one two"'),
             [(4, "utilities::f(1) + utilities::g(2)", '"one two"')]),
            ("a list, with prose after it that goes on below",
             cpp("utilities::f(1);", '// {"a", "b"}: two of', "// them, in order",
                 "utilities::f(2);", '// {"c"}'),
             [(4, "utilities::f(1)", '{"a", "b"}'), (7, "utilities::f(2)", '{"c"}')]),
            ("a statement after a block's brace begins after it",
             cpp("int main() {", "  utilities::f(1);", '  // writes "x"', "}"),
             [(5, "utilities::f(1)", '"x"')]),
            ("a comment that is no statement's result is prose",
             cpp("// the first one:", "utilities::f(1);", "", "// and no result"),
             []),
        ]
        for name, markdown, expected in cases:
            with self.subTest(name):
                self.assertEqual(checks(markdown), expected)

    def test_a_result_stated_another_way_is_refused(self):
        cases = [
            ("no literal on the line after", cpp("utilities::f(1);", "// one"),
             r"R\.md:5: the comment after the code states no result"),
            ("no literal on the line", cpp("utilities::f(1);  // one"),
             r"R\.md:4: the comment after the code states no result"),
            ("a result inside a statement", cpp('utilities::f(1,  // "one"', "    2);"),
             r"R\.md:4: a stated result must follow a statement"),
        ]
        for name, markdown, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(readme_examples.ExtractError, message):
                    made(markdown)


class DeclarationsTest(unittest.TestCase):
    def test_a_declaration_on_one_line_or_more(self):
        found = readme_examples.declarations("R.md", 4, [
            "void f(const std::string& text,",
            "       char c);",
            "extern const std::function<void(",
            "    const std::string&)>",
            "    writer;",
            "int g();",
        ])
        self.assertEqual(found, [(4, "f"), (6, "writer"), (9, "g")])

    def test_what_is_not_a_whole_declaration_is_refused(self):
        cases = [
            ("unended at the block's end", ["int g();", "void f(int a,"],
             r"R\.md:5: a declaration of the library must end with ';': void f\(int a,"),
            ("unended before a blank line", ["void f(int a,", "", "int g();"],
             r"R\.md:4: a declaration of the library must end with ';'"),
            ("no name", ["{};"], r"R\.md:4: not a declaration of the library"),
        ]
        for name, lines, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(readme_examples.ExtractError, message):
                    readme_examples.declarations("R.md", 4, lines)


if __name__ == "__main__":
    unittest.main()
