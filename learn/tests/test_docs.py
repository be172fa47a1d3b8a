"""The documents' generated parts and their checks: the README's rows, the
guide's lifetime chart, the sequence diagrams' check, and the check of the
names and rows that hand-written prose gives the run, which a renamed
variable must fail."""
import contextlib
import copy
import io
import json
import pathlib
import shutil
import re
import tempfile
import unittest

from learn.docs import __main__ as cli
from learn.docs import chart, names, parts, row_list, sequence
from learn.record import naming
from learn.tests.test_reasons import obj, record_of, recorded, row


def renamed(record, old, new):
    """`record` as a run of the program with its variable `old` called `new`."""
    made = copy.deepcopy(record)
    word = re.compile(rf"\b{re.escape(old)}\b")
    made["sources"] = {path: word.sub(new, text) for path, text in made["sources"].items()}
    for entry in made["objects"]:
        for place in naming.places_of(entry):
            if place.get("variable") == old:
                place["variable"] = new
    for entry in made["rows"]:
        entry["statement"] = word.sub(new, entry["statement"]) if entry["statement"] else None
    return made


DEMONSTRATION = recorded("compound-objects")
RENAMED = renamed(DEMONSTRATION, "u", "helper")
EDITS = ["# Swap the two declarations.\nfile demo/src/main.cpp\n- D d;\n+ U u;\n- U u;\n+ D d;\n",
         "file demo/include/demo/traced_objects.h\n- void useU(U& u);\n+ void useU(U u);\n"]
RENAMED_EDITS = [re.sub(r"\bU u;", "U helper;", edit) for edit in EDITS]


class RowListTest(unittest.TestCase):
    RECORD = record_of(
        [obj(1, "makeD's `d`", built=(1, 1), destroyed=(3, 3))],
        [row(1, "D::D()", "constructor", 1),
         dict(row(2, statement="std::cout << `x`;"), text="  " + "=" * 20),
         dict(row(3, "D::~D()", "destructor", 1, statement="}"), text="")])

    def test_one_item_per_row_its_reason_under_it(self):
        items = row_list.rows_list(self.RECORD).split("\n\n")
        self.assertEqual(len(items), 3)
        first = items[0].split("\\\n")
        self.assertEqual(first[:3], ["- **Row 1**: `row 1`",
                                     "  Object: makeD's `d`",
                                     "  Source: `D d;` at `main.cpp:3`, via `D::D()`"])
        # The rule's words are the reasons' own: the list only puts them under the row,
        # with the rule's section, so a reworded rule leaves this test as it is.
        self.assertRegex(first[3], r"^  Why: .*\[class\.base\.init\]")
        self.assertTrue(first[3].endswith(
            "([cppreference](https://en.cppreference.com/w/cpp/language/initializer_list"
            "#Initialization_order))"))
        self.assertEqual(items[1].split("\\\n")[:2], [
            "- **Row 2**: `=` × 20", "  Source: `` std::cout << `x`; `` at `main.cpp:3`"])
        self.assertNotIn("cppreference", items[1], "a write has no rule to link")
        self.assertTrue(items[2].startswith("- **Row 3**: (empty)\\\n  Object: makeD's `d`"))


class ChartTest(unittest.TestCase):
    RECORD = record_of(
        [obj(1, "makeD's `d`", built=(1, 2), destroyed=(5, 6)),
         obj(2, "B part of makeD's `d`", whole=1, role={"base": "B"}, built=(1, 1),
             destroyed=(6, 6), type_="B"),
         obj(3, "main's `p`", function="main", built=(3, 3), type_="Engine::Part"),
         obj(4, "main's `bad`", function="main", built=(4, 4), completed=False, type_="Bad"),
         obj(5, "`e` of main's `bad`", function="main", whole=4, role={"member": "e"},
             built=(4, 4), destroyed=(4, 4), type_="Engine")],
        [row(number) for number in range(1, 8)])

    def test_bars_by_whole(self):
        made = chart.lifetimes_chart(self.RECORD)
        self.assertTrue(made.startswith("```mermaid\n%%{init: "))
        body = made.split("todayMarker off\n", 1)[1]
        self.assertEqual(body, "\n".join([
            "  section makeD's d",
            "    B part, rows 1–6 : 1000, 6000",
            "    D, rows 2–5 : 2000, 5000",
            "  section main's p",
            "    Engine\u2236\u2236Part, rows 3–7 : 3000, 7000",
            "  section main's bad, never finished",
            "    Engine member e, rows 4–4 : 4000, 4000",
            "```", ""]))


class SequenceTest(unittest.TestCase):
    RECORD = record_of(
        [obj(1, "`a`", built=(1, 1), destroyed=(4, 4)),
         obj(2, "`b`", built=(2, 2), destroyed=(3, 3))],
        [row(1, "D::D()", "constructor", 1), row(2, "D::D()", "constructor", 2),
         row(3, "D::~D()", "destructor", 2), row(4, "D::~D()", "destructor", 1)])
    CASES = [
        ("as run", "create participant a\nm->>a: row 1\ncreate participant b\n"
         "m->>b: row 2\ndestroy b\nm-xb: row 3\ndestroy a\nm-xa: row 4\n", []),
        ("deaths swapped", "create participant a\nm->>a: row 1\ncreate participant b\n"
         "m->>b: row 2\ndestroy a\nm-xa: row 3\ndestroy b\nm-xb: row 4\n",
         ["`a` is built as `a` but dies as `b`", "`b` is built as `b` but dies as `a`"]),
        ("a death drawn as a birth", "create participant a\nm->>a: row 1\n"
         "create participant b\nm->>b: rows 2–3\nNote over m: row 4\n",
         ["`b` is built at rows [2, 3]"]),
        ("a row left out", "create participant a\nm->>a: row 1\nNote over m: rows 3–4\n",
         ["names rows [1, 3, 4], not each row of the run (1–4) once in order: it leaves out "
          "[2]"]),
    ]

    def test_births_and_deaths_against_the_run(self):
        for name, block, expected in self.CASES:
            with self.subTest(name):
                found = sequence.failures(block, self.RECORD)
                self.assertEqual(len(found), len(expected), found)
                for failure, part in zip(found, expected):
                    self.assertIn(part, failure)


def diagram(*lines):
    return "```mermaid\nsequenceDiagram\n" + "\n".join(lines) + "\n```\n"


class NamesTest(unittest.TestCase):
    # name, prose, what its check finds of the program's run, and of the run with `u`
    # renamed `helper` (a part of each failure, or None where there is none)
    CASES = [
        # The six places of the guide that a rename of `u` left wrong.
        ("a diagram's box", diagram("create participant u as makeD's<br>u", "makeD->>u:"),
         None, "makeD's `u`, which is no object"),
        ("a diagram's arrow", diagram("makeD->>d: row 8:<br>useU(u)"),
         None, "`useU(u)`, whose `u`"),
        ("a name in a sentence", "`u` is declared after `d`, so its life nests inside.",
         None, "names `u`"),
        ("a name in a heading", "**4. Declare `u` before `d`.** In `makeD`, ...",
         None, "names `u`"),
        ("a name said again", "Now `u` is built first and so dies last.", None, "names `u`"),
        ("a statement no longer in the program", "the declarations `D d;` and `U u;` change",
         None, "`U u;`, whose `u`"),
        # The other forms of names.
        ("an object by its function", "the first is `makeD`'s `d`, and main's `w` is none",
         "main's `w`, which is no object", "main's `w`, which is no object"),
        ("a picture's text", "![The page at row 7: makeD's u is built](step.png)",
         None, "a picture's text, names makeD's `u`"),
        ("English, not code", "around that part's `C`, in `main`'s storage", None, None),
        ("code quoted whole from an experiment", "`void useU(U u);` in the header", None, None),
        ("a standard name and a keyword", "`std::terminate`, `const`, `return std::move(d);`",
         None, None),
        ("a name the run has never had", "`keep(makeD())` returns a reference",
         "`keep(makeD())`, whose `keep`", "`keep(makeD())`, whose `keep`"),
        ("a variable an experiment's edit declares", "`u` is built first", None, None),
        # Rows.
        ("a row and its object", "Without them, row 7, makeD's `u` being built, stays.",
         None, "names makeD's `u`, which is no object"),
        ("a row and the source of its move", "At row 11: main's d is being built, and its B "
         "part is moved from the B part of makeD's d.", None, None),
        ("a row of another object", "row 14, main's `d` dying", "row 14 is no operation",
         "row 14 is no operation"),
        ("a row of another kind", "row 14, makeD's `d` being built",
         "row 14 is not", "row 14 is not"),
        ("a row the run has not", "matched with row 26, where temporary #2 dies",
         "run's rows are 0–21", "run's rows are 0–21"),
        ("code with a dot does not end the sentence", "row 14 (`demo/src/main.cpp`), makeD's "
         "`d` dying", None, None),
        ("the output's size", "The program always writes the same 495 bytes.", None, None),
        ("another size", "It always writes the same 494 bytes.", "the run wrote 495",
         "the run wrote 495"),
        # What is not prose.
        ("a generated part", "<!-- generated: rows -->\n`u`, makeD's `u`\n<!-- end: rows -->\n",
         None, None),
        ("a command", "```sh\nmake u\n```\nRun `cmake --build build --target u`.", None, None),
    ]

    def test_names_and_rows_against_the_run(self):
        for name, prose, plain, after_rename in self.CASES:
            edits = EDITS if name != "a variable an experiment's edit declares" else \
                EDITS + ["+ U u;\n"]
            for run, record, quotes, expected in (
                    ("program", DEMONSTRATION, edits, plain),
                    ("u renamed helper", RENAMED, RENAMED_EDITS if edits is EDITS else edits,
                     after_rename)):
                with self.subTest(name, run=run):
                    # Named as the case's own, so that a failure never
                    # seems to quote the guide.
                    found = names.failures(f"the case {name!r}", prose, record, quotes)
                    if expected is None:
                        self.assertEqual(found, [])
                    else:
                        self.assertEqual(len(found), 1, found)
                        self.assertIn(expected, found[0])


class DocumentsTest(unittest.TestCase):
    """The generated parts live in whichever document marks their place, and the
    command rewrites them or says what disagrees."""
    RECORD = DEMONSTRATION

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        self.record = self.work / "record.json"
        self.record.write_text(json.dumps(self.RECORD))

    def write(self, name, marked):
        path = self.work / name
        path.write_text("".join(f"before\n<!-- generated: {part} -->\nold\n<!-- end: {part} -->\n"
                                for part in marked) + "after\n")
        return str(path)

    def run_main(self, *arguments):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = cli.main(list(arguments))
        return status, out.getvalue(), err.getvalue()

    def test_update_then_check_across_documents(self):
        documents = [self.write("README.md", ["rows"]),
                     self.write("guide.md", ["lifetimes", "edit-grammar", "drop-in-example"])]
        status, out, _ = self.run_main("check", *documents, "--record", str(self.record))
        self.assertEqual(status, 1)
        self.assertIn("README.md: the generated part 'rows'", out)
        self.assertIn("guide.md: the generated part 'lifetimes'", out)
        self.assertIn("guide.md: the generated part 'edit-grammar'", out)
        self.assertEqual(out.count(parts.REFRESH), 4)
        self.assertEqual(self.run_main("update", *documents, "--record", str(self.record))[0], 0)
        status, out, _ = self.run_main("check", *documents, "--record", str(self.record))
        self.assertEqual((status, out.count("FAIL")), (0, 0), out)
        readme = pathlib.Path(documents[0]).read_text(encoding="utf-8")
        self.assertIn("- **Row 2**: `=` × 46", readme)
        self.assertTrue(readme.startswith("before\n") and readme.endswith("after\n"))
        self.assertNotIn("gantt", readme)
        self.assertIn("D, rows 6–14 : 6000, 14000",
                      pathlib.Path(documents[1]).read_text(encoding="utf-8"))

    def test_prose_that_no_row_uses_is_reported(self):
        statements = {"U u;": {"U::U()": "Built."}, "U v;": {"U::U()": "Left behind."}}
        documents = {"README.md": "".join(f"<!-- generated: {name} -->\n<!-- end: {name} -->\n"
                                          for name in parts.MAKERS)}
        found = [failure for failure in parts.check(documents, self.RECORD, (), statements)
                 if "reasons.json" in failure]
        self.assertEqual(len(found), 1, found)
        self.assertIn("'U::U()' of 'U v;'", found[0])

    def test_a_part_marked_in_no_document_or_in_two(self):
        for name, marked in (("nowhere", [["rows"], []]),
                             ("twice", [["rows", "lifetimes"], ["rows"]])):
            with self.subTest(name):
                documents = [self.write(f"{name}-{index}.md", each)
                             for index, each in enumerate(marked)]
                status, out, _ = self.run_main("check", *documents, "--record", str(self.record))
                self.assertEqual(status, 1)
                self.assertIn("not in one", out)
                status, out, err = self.run_main("update", *documents, "--record",
                                                 str(self.record))
                self.assertEqual((status, out), (2, ""))
                self.assertRegex(err, r"^learn\.docs: the generated part '\w+' is marked in \d "
                                      r"of .*, not in one\n$")

    def test_errors_are_one_line(self):
        document = self.write("README.md", ["rows", "lifetimes"])
        broken = self.work / "broken.json"
        broken.write_text(json.dumps(dict(self.RECORD, format=1)))
        cases = [("no record", [document, "--record", str(self.work / "none.json")],
                  "learn.docs: no record"),
                 ("a record of another format", [document, "--record", str(broken)],
                  "learn.docs: the record is of format 1"),
                 ("no document", [str(self.work / "none.md"), "--record", str(self.record)],
                  "learn.docs: cannot read")]
        for name, arguments, expected in cases:
            with self.subTest(name):
                status, out, err = self.run_main("check", *arguments)
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err.startswith(expected), err)
                self.assertEqual(err.count("\n"), 1, err)


if __name__ == "__main__":
    unittest.main()
