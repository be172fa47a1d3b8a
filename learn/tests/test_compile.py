"""The demonstration's files as the learner's tools read them from the one
list that CMake builds its targets from."""
import pathlib
import tempfile
import unittest
from unittest import mock

from learn import compile as compiling


class ListTest(unittest.TestCase):
    def listing(self, text):
        folder = tempfile.TemporaryDirectory()  # pylint: disable=consider-using-with
        self.addCleanup(folder.cleanup)
        path = pathlib.Path(folder.name) / "demo-sources.txt"
        path.write_text(text, encoding="utf-8")
        patch = mock.patch.object(compiling, "SOURCE_LIST", path)
        patch.start()
        self.addCleanup(patch.stop)

    def test_each_target_gets_its_own_files_in_the_lists_order(self):
        self.listing("# a comment\n\ncompound_demo_driver  demo/src/main.cpp\n"
                     "compound_utilities utilities/src/text.cpp\n"
                     "compound_demo\tdemo/include/demo/traced_objects.h\n"
                     "compound_utilities utilities/src/scan.h\n"
                     "compound_demo demo/src/traced_objects.cpp\n")
        self.assertEqual(compiling.demo_files(), ["demo/src/main.cpp",
                                                  "demo/include/demo/traced_objects.h",
                                                  "demo/src/traced_objects.cpp"])
        self.assertEqual(compiling.utility_sources(),
                         [compiling.PROJECT / "utilities/src/text.cpp"])

    def test_a_line_that_is_not_a_target_and_a_path(self):
        self.listing("compound_demo demo/src/a.cpp\ncompound_demo demo/src/b c.cpp\n")
        with self.assertRaisesRegex(compiling.CompileError, r"demo-sources.txt:2: .* is not "
                                                            "TARGET PATH"):
            compiling.demo_files()


if __name__ == "__main__":
    unittest.main()
