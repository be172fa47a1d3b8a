#!/usr/bin/env python3
"""Makes single-file/compound-objects.cpp: the demonstration in one file, for
an online compiler. It is the headers and sources that the program is built
from, in an order in which each part follows what it uses, without their
include guards and project includes, and with every standard header they
include gathered at the top.

  single_file.py            writes the file
  single_file.py --check    fails unless the file is what this would write
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "single-file" / "compound-objects.cpp"
PARTS = [
    "demo/include/demo/traced_objects.h",
    "utilities/include/utilities/heading.h",
    "demo/src/traced_objects.cpp",
    "utilities/src/heading.cpp",
    "demo/src/main.cpp",
]
GUARD = re.compile(r"#(ifndef|define) \w+_H_\n|#endif  // \w+_H_\n")


def single_file():
    standard, bodies = set(), []
    for part in PARTS:
        text = (ROOT / part).read_text()
        standard.update(re.findall(r"^#include <([^>]+)>$", text, re.M))
        text = re.sub(r"^#include [<\"][^>\"]+[>\"]\n", "", text, flags=re.M)
        text = GUARD.sub("", text).strip("\n")
        bodies.append(f"// ---- {part} ----\n\n{text}\n")
    includes = "".join(f"#include <{header}>\n" for header in sorted(standard))
    head = ("// The compound-objects demonstration in a single file, made by\n"
            "// learn/single_file.py from the project's sources: edit those, not this.\n"
            "// Build it alone with any C++17 compiler, for example: g++ -std=c++17\n"
            "// compound-objects.cpp && ./a.out\n\n")
    return head + includes + "\n" + "\n".join(bodies)


def main(argv):
    text = single_file()
    if argv[1:] == ["--check"]:
        if not OUTPUT.exists() or OUTPUT.read_text() != text:
            print(f"{OUTPUT.relative_to(ROOT)} is not current: run learn/single_file.py")
            return 1
        print(f"{OUTPUT.relative_to(ROOT)} is current")
        return 0
    if argv[1:]:
        sys.exit(__doc__)
    OUTPUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
