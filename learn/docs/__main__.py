"""python3 -m learn.docs update|check DOCUMENT... --record FILE.json
[--experiment NAME=RECORD.json ...] [--build FOLDER]: rewrites the documents'
generated parts from a record of the program's run and the records of the
experiments they show, or checks them, and every document's hand-drawn
diagrams and prose, against those runs."""
import json
import pathlib
import sys

from learn import errors
from learn.record import format as record_format

from . import parts, refresh


def load(path, refresh_command):
    try:
        return record_format.validate(json.loads(pathlib.Path(path).read_text(encoding="utf-8")))
    except OSError as error:
        raise parts.DocsError(f"no record {path} ({error.strerror}): make it with "
                              f"{refresh_command}") from error
    except json.JSONDecodeError as error:
        raise parts.DocsError(f"{path} is not JSON: {error}") from error
    except record_format.RecordError as error:
        raise parts.DocsError(str(error)) from None


def experiment_runs(pairs, baseline, refresh_command):
    """The Experiments of NAME=RECORD arguments."""
    runs = parts.Experiments(baseline=baseline)
    for pair in pairs:
        name, separator, path = pair.partition("=")
        if not separator or not name:
            raise parts.DocsError(f"'{pair}' is not NAME=RECORD")
        runs.runs[name] = path
        runs.records[name] = load(path, refresh_command)
    return runs


def docs_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.docs",
                                   description=__doc__.split(":", 1)[1].strip())
    parser.add_argument("command", choices=("update", "check"))
    parser.add_argument("documents", nargs="+", metavar="DOCUMENT",
                        help="the Markdown documents, which between them mark each generated "
                        "part once")
    parser.add_argument("--record", required=True, help="the record of the program's run")
    parser.add_argument("--experiment", action="append", default=[], metavar="NAME=RECORD",
                        help="the record of an experiment's run; give it for each experiment "
                        "that the documents show")
    parser.add_argument("--build", help="the build folder whose refresh a failure names")
    arguments = parser.parse_args(argv)
    refresh_command = refresh.command(arguments.build) if arguments.build else refresh.COMMAND
    record = load(arguments.record, refresh_command)
    runs = experiment_runs(arguments.experiment, arguments.record, refresh_command)
    documents = parts.read(arguments.documents)
    if arguments.command == "update":
        for path, text in parts.update(documents, record, runs).items():
            if text != documents[path]:
                pathlib.Path(path).write_text(text, encoding="utf-8")
        return 0
    found = parts.check(documents, record, parts.quotes(), runs=runs, refresh=refresh_command)
    for failure in found:
        print(f"FAIL {failure}")
    print(f"learn.docs: {len(found)} disagreements" if found else
          "learn.docs: generated parts, diagrams and prose agree with the run")
    return 1 if found else 0


def main(argv=None):
    return errors.report("learn.docs", docs_command, argv)


if __name__ == "__main__":
    sys.exit(main())
