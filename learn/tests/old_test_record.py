"""The record's logic, from the facts gdb gathers: how rows are counted, how
objects get their identities and names, and what the documents' checks see."""
import io
import pathlib
import shutil
import sys
import tempfile
import unittest
import unittest.mock

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
import record  # noqa: E402  pylint: disable=wrong-import-position

MAIN = "int main() {\n  D d;\n  {\n    D t = D();\n  }\n}\n"


class RowsTest(unittest.TestCase):
    def test_rows_count_newlines(self):
        cases = [
            ("each newline opens a row", ["\n  a", "\n  b"], [(1, "  a", 0), (2, "  b", 1)]),
            ("the final newline closes the last row", ["\n  a", "\n\n"],
             [(1, "  a", 0), (2, "", 1)]),
            ("a single final newline opens nothing", ["\n  a\n"], [(1, "  a", 0)]),
            ("text before the first newline is row 0", ["x", "\ny"], [(0, "x", 0), (1, "y", 1)]),
            ("a line written in parts", ["\n  ", "abc", "\n"], [(1, "  abc", 0)]),
            ("empty rows", ["\n\n\n\n"], [(1, "", 0), (2, "", 0), (3, "", 0)]),
            ("no output", [], []),
        ]
        for name, data, expected in cases:
            with self.subTest(name):
                self.assertEqual(record.split_rows([{"data": d} for d in data]), expected)


class NameTest(unittest.TestCase):
    def test_short_names(self):
        cases = [
            ("demo::D::D(demo::D&&)", "D(D&&)"),
            ("demo::B::~B()", "~B()"),
            ("(anonymous namespace)::makeD()", "makeD()"),
            ("demo::D::useU(demo::U&)", "D::useU(U&)"),
            ("utilities::printTitle(std::__cxx11::basic_string<char, std::char_traits<char>, "
             "std::allocator<char> > const&, char)", "printTitle(const std::string&, char)"),
            ("utilities::printTitle(std::__1::basic_string<char, std::__1::char_traits<char>, "
             "std::__1::allocator<char> > const&, char)", "printTitle(const std::string&, char)"),
            ("outer::inner::f(outer::T const&)", "f(const T&)"),
            ("std::chrono::now()", "std::chrono::now()"),
        ]
        for full, short in cases:
            with self.subTest(full):
                self.assertEqual(record.short_name(full), short)


def frame(function, line, this=None, source=None):
    entry = {"function": function, "file": "/src/main.cpp", "line": line}
    if this:
        entry["this"] = this
    if source:
        entry["from"] = source
    return entry


D1, D2 = "0x10:demo::D", "0x20:demo::D"


class RecordTest(unittest.TestCase):
    """A run of MAIN: `d`, then a temporary `D()` moved into `t`, both dying
    in the inner block, then `d`; then the temporary's place used again."""

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)
        (self.work / "main.cpp").write_text(MAIN)
        self.sources = record.Sources(self.work)

    def write(self, data, frames, objects=None, names=None):
        objects = objects or {f[k]: {"type": "D", "region": "stack"} for f in frames
                              for k in ("this", "from") if k in f}
        return {"data": data, "frames": [dict(f, file=str(self.work / "main.cpp"))
                                          for f in frames],
                "objects": objects, "names": names or []}

    def run_record(self, writes):
        raw = {"writes": writes, "main": {"file": str(self.work / "main.cpp"), "line": 1},
               "exit": {"status": 0, "signal": None}}
        return record.build_record(raw, "test", self.sources)

    def test_identities_names_and_lives(self):
        main, d_name = frame("main()", 2), {"key": D1, "name": "main's `d`",
                                            "storage": {"kind": "frame", "function": "main"}}
        t_name = {"key": "0x30:demo::D", "name": "main's `t`",
                  "storage": {"kind": "frame", "function": "main"}}
        writes = [
            self.write("\n  D default construction", [frame("demo::D::D()", 9, D1), main],
                       names=[d_name]),
            self.write("\n  D default construction", [frame("demo::D::D()", 9, D2),
                                                       frame("main()", 4)]),
            self.write("\n  D move construction", [
                frame("demo::D::D(demo::D&&)", 9, "0x30:demo::D", D2), frame("main()", 4)],
                names=[t_name]),
            self.write("\n  D destruction", [frame("demo::D::~D()", 9, D2), frame("main()", 4)]),
            self.write("\n  D destruction", [frame("demo::D::~D()", 9, "0x30:demo::D"),
                                             frame("main()", 5)]),
            # The temporary's place again: another temporary.
            self.write("\n  D default construction", [frame("demo::D::D()", 9, D2),
                                                       frame("main()", 5)]),
            self.write("\n  D destruction", [frame("demo::D::~D()", 9, D2), frame("main()", 5)]),
            self.write("\n  D destruction", [frame("demo::D::~D()", 9, D1), frame("main()", 6)]),
            self.write("\n\n", [frame("demo::D::~D()", 9, D1)]),
        ]
        made = self.run_record(writes)
        lives = [(o["name"], o["born"], o["died"], o["moved_from_at"], o["storage"]["kind"])
                 for o in made["objects"]]
        self.assertEqual(lives, [
            ("main's `d`", 1, 8, None, "frame"),
            ("temporary `D` #1", 2, 4, 3, "temporary"),
            ("main's `t`", 3, 5, None, "frame"),
            ("temporary `D` #2", 6, 7, None, "temporary"),
        ])
        rows = {row["row"]: row for row in made["rows"]}
        self.assertEqual([rows[n]["statement"] for n in (1, 2, 5, 8)],
                         ["D d;", "D t = D();", "}", "}"])
        self.assertEqual(rows[3]["moved_from"], 2)
        self.assertEqual(rows[4]["alive"], [1, 3])
        # After main, with no driver frame, the outermost frame of ours is the cause.
        self.assertEqual((rows[9]["function"], rows[9]["chain"]), ("~D", ["~D()"]))

    def test_parts_are_named_by_their_whole(self):
        part = "0x10:demo::B"
        member = "0x18:demo::C"
        objects = {D1: {"type": "D", "region": "static"},
                   part: {"type": "B", "region": "static", "whole": D1, "role": "base"},
                   member: {"type": "C", "region": "static", "whole": part,
                            "role": "member `c_`"}}
        writes = [self.write("\n  C default construction", [
            frame("demo::C::C()", 9, member), frame("demo::B::B()", 9, part),
            frame("demo::D::D()", 9, D1), frame("main()", 2)], objects)]
        made = self.run_record(writes)
        self.assertEqual([o["name"] for o in made["objects"]],
                         ["static `D` #1", "B part of static `D` #1",
                          "`c_` of B part of static `D` #1"])
        self.assertEqual(made["rows"][0]["chain"], ["D()", "B()", "C()"])


class SequenceTest(unittest.TestCase):
    RECORD = {"objects": [{"id": 1, "name": "a", "whole": None, "type": "D"},
                          {"id": 2, "name": "b", "whole": None, "type": "D"}],
              "rows": [{"row": 1, "object": 1, "running": "D::D()"},
                       {"row": 2, "object": 2, "running": "D::D()"},
                       {"row": 3, "object": 2, "running": "D::~D()"},
                       {"row": 4, "object": 1, "running": "D::~D()"}]}

    def test_births_and_deaths_against_the_run(self):
        cases = [
            ("as run", "create participant a\nm->>a: row 1\ncreate participant b\n"
             "m->>b: row 2\ndestroy b\nm-xb: row 3\ndestroy a\nm-xa: row 4\n", []),
            ("deaths swapped", "create participant a\nm->>a: row 1\ncreate participant b\n"
             "m->>b: row 2\ndestroy a\nm-xa: row 3\ndestroy b\nm-xb: row 4\n",
             ["`a` is built as a but dies as b", "`b` is built as b but dies as a"]),
            ("a death drawn as a birth", "create participant a\nm->>a: row 1\n"
             "create participant b\nm->>b: rows 2–3\nNote over m: row 4\n",
             ["`b` is built at rows [2, 3]"]),
            ("a row left out", "create participant a\nm->>a: row 1\nNote over m: rows 3–4\n",
             ["names rows [1, 3, 4]"]),
        ]
        for name, block, expected in cases:
            with self.subTest(name):
                failures = record.sequence_failures(block, self.RECORD)
                self.assertEqual(len(failures), len(expected), failures)
                for failure, part in zip(failures, expected):
                    self.assertIn(part, failure)


class DocumentsTest(unittest.TestCase):
    """The generated parts live in whichever document marks their place."""
    RECORD = {"objects": [{"id": 1, "name": "main's `d`", "whole": None, "type": "D",
                           "role": None, "born": 1, "died": 2}],
              "rows": [{"row": 1, "text": "\n  D default construction", "object": 1,
                        "file": "main.cpp", "line": 2, "statement": "D d;", "chain": ["D()"],
                        "running": "D::D()", "why": "Built."},
                       {"row": 2, "text": "\n  " + "=" * 20, "object": None, "file": "main.cpp",
                        "line": 3, "statement": "}", "chain": [], "running": None,
                        "why": "Underlined."}]}

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.work)

    def write(self, name, parts):
        path = self.work / name
        path.write_text("".join(f"before\n<!-- generated: {part} -->\nold\n<!-- end: {part} -->\n"
                                for part in parts) + "after\n")
        return str(path)

    def run_quietly(self, function, paths):
        import reasons  # pylint: disable=import-outside-toplevel
        # The project's own reasons are for another program than this fixture's.
        with unittest.mock.patch("sys.stdout", new=io.StringIO()) as out, \
                unittest.mock.patch.dict(reasons.REASONS, {"statements": {}}):
            status = function(paths, self.RECORD)
        return status, out.getvalue()

    def test_update_then_check_across_documents(self):
        paths = [self.write("README.md", ["rows"]), self.write("guide.md", ["lifetimes"])]
        status, out = self.run_quietly(record.check, paths)
        self.assertEqual(status, 1)
        self.assertIn(record.REFRESH, out)
        self.assertIn("README.md: the generated part 'rows'", out)
        self.assertIn("guide.md: the generated part 'lifetimes'", out)
        self.assertEqual(record.update(paths, self.RECORD), 0)
        self.assertEqual(self.run_quietly(record.check, paths)[0], 0)
        readme = pathlib.Path(paths[0]).read_text()
        self.assertIn("| 1 | `D default construction` | main's `d` | `main.cpp:2` `D d;`, via `D()` "
                      "| Built. |", readme)
        self.assertIn("| 2 | `=` × 20 | — |", readme)
        self.assertNotIn("gantt", readme)
        self.assertIn("D, rows 1–2 : 1000, 2000", pathlib.Path(paths[1]).read_text())

    def test_a_part_marked_in_no_document_or_in_two(self):
        for name, parts in (("nowhere", [["rows"], []]), ("twice", [["rows", "lifetimes"], ["rows"]])):
            with self.subTest(name):
                paths = [self.write(f"{name}-{i}.md", each) for i, each in enumerate(parts)]
                status, out = self.run_quietly(record.check, paths)
                self.assertEqual(status, 1)
                self.assertIn("not in one", out)
                with self.assertRaises(SystemExit):
                    with unittest.mock.patch("sys.stderr", new=io.StringIO()):
                        record.update(paths, self.RECORD)


class ReasonTest(unittest.TestCase):
    def test_every_kind_of_operation_has_a_reason(self):
        import reasons  # pylint: disable=import-outside-toplevel
        objects = [{"id": 1, "name": "x", "whole": None, "moved_from_at": None,
                    "storage": {"kind": "frame"}, "born": 1, "died": 9},
                   {"id": 5, "name": "never", "whole": None, "moved_from_at": None,
                    "storage": {"kind": "frame"}, "born": None, "died": None},
                   {"id": 6, "name": "part", "whole": 5, "moved_from_at": None,
                    "storage": {"kind": "frame"}},
                   {"id": 2, "name": "y", "whole": 1, "moved_from_at": None,
                    "storage": {"kind": "frame"}},
                   {"id": 3, "name": "z", "whole": None, "moved_from_at": 4,
                    "storage": {"kind": "frame"}},
                   {"id": 4, "name": "w", "whole": None, "moved_from_at": None,
                    "storage": {"kind": "temporary"}}]
        cases = [([], None, None, "write"),
                 (["f()"], "f()", None, "call"),
                 (["D()"], "D::D()", 1, "default construction"),
                 (["D()", "B()"], "B::B()", 2, "default construction of a part"),
                 (["D(D&&)"], "D::D(D&&)", 1, "move construction"),
                 (["U(const U&)"], "U::U(const U&)", 1, "copy construction"),
                 (["~D()"], "D::~D()", 1, "destruction of a local"),
                 (["~D()"], "D::~D()", 3, "destruction of a moved-from local"),
                 (["~D()"], "D::~D()", 4, "destruction of a temporary"),
                 (["~D()", "~B()"], "B::~B()", 2, "destruction of a part"),
                 (["D()", "~B()"], "B::~B()", 6, "destruction of a part of an unfinished whole"),
                 (["D::useU(U&)"], "D::useU(U&)", 1, "use")]
        for chain, running, target, kind in cases:
            with self.subTest(kind):
                row = {"chain": chain, "running": running, "object": target,
                       "statement": "D novel;", "function": "f", "moved_from": None}
                self.assertEqual(reasons.kind(row, {"objects": objects}), kind)
                self.assertNotIn("{", reasons.why(row, {"objects": objects}))

    def test_a_reason_left_behind_by_a_change_is_found(self):
        import reasons  # pylint: disable=import-outside-toplevel
        record = {"objects": [{"id": 1, "name": "makeD's `v`", "whole": None}],
                  "rows": [{"statement": "U v;", "running": "U::U()", "object": 1},
                           {"statement": "d.useU(v);", "running": "D::useU(U&)", "object": 1}]}
        statements = {"U v;": {"U::U()": "Built."},
                      "U u;": {"U::U()": "Built, before the rename."},
                      "d.useU(v);": {"D::useU(U&) @ makeD's `u`": "Used, before the rename.",
                                     "D::useU(U&)": "Used."}}
        with unittest.mock.patch.dict(reasons.REASONS, {"statements": statements}):
            self.assertEqual(reasons.unused(record),
                             [("U u;", "U::U()"), ("d.useU(v);", "D::useU(U&) @ makeD's `u`")])


if __name__ == "__main__":
    unittest.main()
