"""The records that the tests of the reasons, the documents and the page read,
in learn/tests/testdata/: each made from its program by this one command,
with g++, and checked for being current, so that a change of the recorder
shows in them.

  python3 -m learn.tests.testdata refresh   rewrites every record
  python3 -m learn.tests.testdata check     fails, naming the refresh, unless
                                            each is what the recorder makes now
"""
import concurrent.futures
import json
import pathlib
import sys
import tempfile

from learn import compile as compiling
from learn import errors
from learn.record import run

HERE = pathlib.Path(__file__).resolve().parent
TESTDATA = HERE / "testdata"
FIXTURES = HERE / "fixtures"
# A frozen copy of the demonstration, laid out as the project is, and five of
# its experiments: the tests' rows stay put when the demonstration changes.
DEMONSTRATION = FIXTURES / "demonstration"
EXPERIMENTS = DEMONSTRATION / "experiments"
REFRESH = "python3 -m learn.tests.testdata refresh"

# name: how its program is made, and the recorder's limits for its run
RECORDS = {
    "compound-objects": ("demonstration", {}),
    "u-by-value": ("experiment", {}),
    "const-reference": ("experiment", {}),
    "throwing-constructor": ("experiment", {}),
    "u-copy-traced": ("experiment", {}),
    "cxx14-no-elide": ("experiment", {}),
    "own-program": ("fixture", {}),
    "containers": ("fixture", {}),
    "ending": ("fixture", {}),
    "places": ("fixture", {}),
    "unusual-places": ("fixture", {}),
    "operations": ("fixture", {}),
    "throwing": ("fixture", {}),
    "workshop": ("fixture", {}),
    "silent": ("fixture", {}),
    "held": ("fixture", {}),
    "owners": ("fixture", {}),
    "shifts": ("fixture", {}),
    "unseen": ("fixture", {}),
    "handover": ("fixture", {}),
    "extended": ("fixture", {}),
    "storage": ("fixture", {}),
    "makers": ("fixture", {}),
    "teardown": ("fixture", {}),
    "initialisers": ("fixture", {}),
    "keepers": ("fixture", {}),
    "together": ("fixture", {}),
    "desk": ("fixture", {}),
    "pantry": ("fixture", {}),
    "wardrobe": ("fixture", {}),
    "cracks": ("fixture", {}),
    "paints": ("fixture", {}),
    "closures": ("fixture", {}),
    "filing": ("fixture", {}),
    "bolts": ("fixture", {}),
    "stockroom": ("fixture", {}),
    "handoff": ("fixture", {}),
    "refills": ("fixture", {}),
    "tray": ("fixture", {}),
    "counters": ("fixture", {}),
    "racks": ("fixture", {}),
    "hooks": ("fixture", {}),
    "lockers": ("fixture", {}),
    "lodgings": ("fixture", {}),
    "sharing": ("fixture", {}),
    "links": ("fixture", {}),
    "ledger": ("fixture", {}),
    # Stopped at a limit of output, as a program that writes without end is.
    "endless": ("fixture", {"max_rows": 8}),
    # Text as the program writes it, UTF-8 or not, and a run that writes
    # nothing to standard output.
    "text": ("fixture", {}),
    "wordless": ("fixture", {}),
}


def made(name, work):
    """The record of `name`, made now."""
    kind, limits = RECORDS[name]
    work = pathlib.Path(work) / name
    work.mkdir()
    if kind == "fixture":
        program, root, _ = compiling.learner_program(FIXTURES / f"{name}.cpp", work)
    else:
        objects = compiling.utilities(work, "g++", DEMONSTRATION)
        program, root, _ = compiling.experiment_program(EXPERIMENTS / f"{name}.edit", work,
                                                        objects, root=DEMONSTRATION) \
            if kind == "experiment" else compiling.demonstration_program(work, objects,
                                                                         root=DEMONSTRATION)
    return run.record(program, name, root, **limits)


def all_made():
    """{name: record} of every record, made side by side."""
    with tempfile.TemporaryDirectory(prefix="learn-testdata-") as work:
        with concurrent.futures.ThreadPoolExecutor() as pool:
            futures = {name: pool.submit(made, name, work) for name in RECORDS}
            return {name: future.result() for name, future in futures.items()}


def text_of(record):
    return json.dumps(record, indent=1) + "\n"


def testdata_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.tests.testdata",
                                   description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("command", choices=["refresh", "check"])
    arguments = parser.parse_args(argv)
    try:
        records = all_made()
    except errors.LearnError as error:
        # The check could not be made, which is not a record found stale.
        raise errors.LearnError(str(error), errors.CANNOT_RUN) from None
    stale = []
    for name, record in records.items():
        path = TESTDATA / f"{name}.json"
        if arguments.command == "refresh":
            path.write_text(text_of(record), encoding="utf-8")
        elif not path.is_file() or path.read_text(encoding="utf-8") != text_of(record):
            stale.append(path.relative_to(compiling.PROJECT).as_posix())
    for path in stale:
        print(f"FAIL {path} is not what the recorder makes now; refresh every record with: "
              f"{REFRESH}")
    return 1 if stale else 0


def main(argv=None):
    return errors.report("learn.tests.testdata", testdata_command, argv)


if __name__ == "__main__":
    sys.exit(main())
