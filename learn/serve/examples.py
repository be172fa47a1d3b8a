"""What the playground offers to start from: the demonstration in its one
file, each experiment as its .edit file, and a few programs of a learner's."""
import pathlib

from learn import compile as compiling

HERE = pathlib.Path(__file__).resolve().parent
DEMONSTRATION = compiling.PROJECT / "single-file" / "compound-objects.cpp"
EXPERIMENTS = compiling.PROJECT / "learn" / "experiments"


def _title(text, fallback):
    """A file's first comment line, which says what it is."""
    for line in text.splitlines():
        said = line.lstrip("/# ").strip()
        if line.startswith(("//", "#")) and said:
            return said
    return fallback


def examples():
    """[{"id", "title", "kind", "name", "text"}], learner's programs first."""
    found = []
    for path in sorted((HERE / "examples").glob("*.cpp")):
        text = path.read_text(encoding="utf-8")
        found.append({"id": path.stem, "title": _title(text, path.stem), "kind": "program",
                      "name": path.stem, "text": text})
    found.append({"id": "compound-objects", "title": "The demonstration, in one file",
                  "kind": "program", "name": "compound-objects",
                  "text": DEMONSTRATION.read_text(encoding="utf-8")})
    for path in sorted(EXPERIMENTS.glob("*.edit")):
        text = path.read_text(encoding="utf-8")
        found.append({"id": f"experiment-{path.stem}",
                      "title": f"Experiment {path.stem}: {_title(text, '')}".rstrip(": "),
                      "kind": "experiment", "name": path.stem, "text": text})
    return found
