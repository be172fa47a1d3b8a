"""The tools' stages import only the stages before them, so that a stage can
be changed, or run, without the ones after it."""
import ast
import pathlib
import unittest

LEARN = pathlib.Path(__file__).resolve().parents[1]
# In order: each may import those before it, and itself.
STAGES = ("record", "reasons", "experiment", "page", "docs")


def imported(source):
    """The stages that the module of `source` imports."""
    tree = ast.parse(source)
    names = []
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            names += [alias.name for alias in node.names]
        elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
            names += [node.module] + [f"{node.module}.{alias.name}" for alias in node.names]
    return {name.split(".")[1] for name in names
            if name.startswith("learn.") and name.split(".")[1] in STAGES}


class StagesTest(unittest.TestCase):
    def test_no_stage_imports_a_later_one(self):
        for index, stage in enumerate(STAGES):
            for path in sorted((LEARN / stage).glob("*.py")):
                with self.subTest(path.relative_to(LEARN).as_posix()):
                    later = imported(path.read_text(encoding="utf-8")) - set(STAGES[:index + 1])
                    self.assertEqual(later, set(), f"imports the later stage(s) {later}")

    def test_an_import_of_a_later_stage_is_found(self):
        cases = [("from learn.docs.refresh import COMMAND\n", {"docs"}),
                 ("from learn import page\n", {"page"}),
                 ("import learn.record.format\n", {"record"}),
                 ("from . import compare\n", set())]
        for source, stages in cases:
            with self.subTest(source):
                self.assertEqual(imported(source), stages)

if __name__ == "__main__":
    unittest.main()
