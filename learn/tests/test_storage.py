"""What the recorder reads of where and by which statement objects are made
and destroyed, on a recorded run (testdata/storage.json, of
fixtures/storage.cpp): a `thread_local`, a braced list's elements, a
`switch`'s body, a `goto` out of a block, a rethrow, a lambda."""
import json
import pathlib
import unittest

from learn import reasons
from learn.record import format as record_format
from learn.record.scopes import brace_pairs, declared_block, function_name
from learn.tests import records

RECORDS = pathlib.Path(__file__).resolve().parent / "testdata"
# A name the case does not check.
ANY = object()


class StorageRunTest(unittest.TestCase):
    def test_each_row_has_its_object_statement_and_rule(self):
        record = record_format.validate(json.loads((RECORDS / "storage.json").read_text(
            encoding="utf-8")))
        objects = record_format.by_id(record)
        explained = reasons.explain(record)
        goto, brace, thrown = "goto again;", "}", "Pin note(3);"
        cases = [
            # row, text, function, object, line, statement, rule
            (0, "start", "main", None, 46, 'std::cout << "start\\n";', "write"),
            # Initialised at its first use, in the middle of main.
            (1, "Pin 7 in", "main", "`perThread`", 47, "int seven = perThread.n;",
             "thread-initialised"),
            (2, "read 7", "main", None, 48, None, "write"),
            # The braced list's elements are built by the declaration, which
            # g++'s line table puts on main's closing brace.
            (3, "Pin 4 in", "main", "temporary `Pin` #1", 49,
             "std::vector<Pin> row{Pin(4), Pin(5)};", "list-element-built"),
            (4, "Pin 5 in", "main", "temporary `Pin` #2", 49, None, "list-element-built"),
            (5, "Pin 4 copied", "main", "element 0 of main's `row`", 49, None, "list-copied"),
            (6, "Pin 5 copied", "main", "element 1 of main's `row`", 49, None, "list-copied"),
            (7, "Pin 5 out", "main", "temporary `Pin` #2", 49, None, "list-element-destroyed"),
            (8, "Pin 4 out", "main", "temporary `Pin` #1", 49, None, "list-element-destroyed"),
            (9, "Pin 9 in", "pick", "pick's `other`", 22, "Pin other(9);", "whole-built"),
            (10, "picked", "pick", None, 23, None, "write"),
            # Destroyed as control leaves the switch's body, at its brace.
            (11, "Pin 9 out", "pick", "pick's `other`", 24, brace, "end-of-block"),
            (12, "Pin 0 in", "retry", "retry's `attempt`", 30, None, "whole-built"),
            # The goto leaves the block; its code shares the brace's.
            (13, "Pin 0 out", "retry", "retry's `attempt`", 32, goto, "end-of-block"),
            (14, "Pin 1 in", "retry", "retry's `attempt`", 30, None, "whole-built"),
            (15, "Pin 1 out", "retry", "retry's `attempt`", 33, brace, "end-of-block"),
            (16, "Pin 3 in", "relay", "relay's `note`", 40, thrown, "whole-built"),
            # Unwound by the rethrow, which leaves the handler's block.
            (17, "Pin 3 out", "relay", "relay's `note`", 41, "throw;", "unwound"),
            (18, "caught", "main", None, 55, None, "write"),
            # Owned by `held` from its first row, though its lambda deleter's
            # parameter, which exists only at the end, points to it too.
            (19, "Pin 6 in", "main", "the `Pin` that main's `held` owns", 61, None, "heap-built"),
            (20, "tossing", "operator()", None, 58, None, "write"),
            (21, "Pin 6 out", "operator()", "the `Pin` that main's `held` owns",
             59, "delete p;", "heap-destroyed"),
            (22, "Pin 4 out", "main", "element 0 of main's `row`", 63, brace,
             "element-destroyed"),
            (23, "Pin 5 out", "main", "element 1 of main's `row`", 63, brace,
             "element-destroyed"),
            (24, "Pin 7 out", "~Pin", "`perThread`", 9, None, "thread-destroyed"),
        ]
        self.assertEqual([row["row"] for row in record["rows"]],
                         [number for number, *_ in cases])
        for number, text, function, name, line, statement, rule in cases:
            with self.subTest(row=number):
                row = record["rows"][number]
                self.assertEqual((row["text"], row["function"], row["line"]),
                                 (text, function, line))
                if statement is not None:
                    self.assertEqual(row["statement"], statement)
                if name is not ANY:
                    self.assertEqual(records.name_at(record, objects[row["object"]], number)
                                     if row["object"] else None, name)
                self.assertEqual(explained[number]["rule"], rule)

    def test_a_thread_local_has_thread_storage(self):
        record = json.loads((RECORDS / "storage.json").read_text(encoding="utf-8"))
        local = next(entry for entry in record["objects"]
                     if entry["places"][0].get("variable") == "perThread")
        self.assertEqual(local["storage"]["kind"], "thread")
        self.assertEqual((local["born"], local["died"]), (1, 24))
        text = reasons.explain(record)[24]["text"]
        records.check_phrases(self, text, ["before any object with static storage duration"],
                              ["Objects with static storage duration are destroyed"])

    def test_a_rethrow_is_an_exception_thrown_from_its_handler(self):
        record = json.loads((RECORDS / "storage.json").read_text(encoding="utf-8"))
        self.assertEqual([(each["type"], each["thrown"]["line"],
                           each["caught"]["line"] if each["caught"] else None)
                          for each in record["exceptions"]],
                         [("std::runtime_error", 38, 39), ("std::runtime_error", 41, 54)])
        self.assertEqual(record["rows"][17]["unwinding"], 2)


class BlockTest(unittest.TestCase):
    """A block's lines are its braces, found around a variable's
    declaration in the source."""

    SOURCE = "\n".join([
        "void f(int k) {",                  # 1
        "    switch (k) {",                 # 2
        "    case 1: { T one; break; }",    # 3
        "    default:",                     # 4
        "        T other;  // }",           # 5
        "    }",                            # 6
        "    for (T loop; k; --k) {",       # 7
        "        const char* s = \"{\";",   # 8
        "        char c = '}'; int n = 1'000; T inner;",  # 9
        "    }",                            # 10
        "    /* { */ T last;",              # 11
        "}",                                # 12
    ])

    def test_the_braces_around_a_declaration(self):
        cases = [
            ("a local of a switch's body, past a case's block", 5, "other", [2, 6]),
            ("a block on one line", 3, "one", [3, 3]),
            ("past string and character literals and a digit separator", 9, "inner", [7, 10]),
            ("past a comment", 11, "last", [1, 12]),
            ("in a statement's parentheses: not the braces'", 7, "loop", None),
            ("not declared on that line", 4, "other", None),
            ("a line past the end", 40, "other", None),
        ]
        for label, line, variable, span in cases:
            with self.subTest(label):
                self.assertEqual(declared_block(self.SOURCE, line, variable), span)

    def test_only_the_braces_of_code_are_paired(self):
        def line(offset):
            return self.SOURCE.count("\n", 0, offset) + 1

        self.assertEqual(sorted((line(opening), line(closing))
                                for opening, closing in brace_pairs(self.SOURCE)),
                         [(1, 12), (2, 6), (3, 3), (7, 10)])

    def test_raw_strings_hold_no_braces(self):
        self.assertEqual(brace_pairs('auto s = R"x({)x"; {}'), ((19, 20),))


class FunctionNameTest(unittest.TestCase):
    def test_a_function_by_its_own_name(self):
        cases = [
            ("D::useU(U&)", "useU"),
            ("makeD()", "makeD"),
            ("Box<demo::D>::take(int)", "take"),
            ("main::{lambda(Tool*)#1}::operator()(Tool*) const", "operator()"),
            ("Counter::operator()(int)", "operator()"),
            ("Note::operator=(const Note&)", "operator="),
        ]
        for name, own in cases:
            with self.subTest(name):
                self.assertEqual(function_name(name), own)


if __name__ == "__main__":
    unittest.main()
