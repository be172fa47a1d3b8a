"""python3 -m learn.docs update|check DOCUMENT... --record FILE.json: rewrites
the documents' generated parts from a record of the program's run, or checks
them, and every document's hand-drawn diagrams and prose, against it."""
import json
import pathlib
import sys

from learn import errors
from learn.record import format as record_format

from . import parts


def load(path):
    try:
        return record_format.validate(json.loads(pathlib.Path(path).read_text(encoding="utf-8")))
    except OSError as error:
        raise parts.DocsError(f"no record {path} ({error.strerror}): make it with "
                              f"{parts.REFRESH}") from error
    except json.JSONDecodeError as error:
        raise parts.DocsError(f"{path} is not JSON: {error}") from error
    except record_format.RecordError as error:
        raise parts.DocsError(str(error)) from None


def docs_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.docs",
                                     description=__doc__.split(":", 1)[1].strip())
    parser.add_argument("command", choices=("update", "check"))
    parser.add_argument("documents", nargs="+", metavar="DOCUMENT",
                        help="the Markdown documents, which between them mark each generated "
                        "part once")
    parser.add_argument("--record", required=True, help="the record of the program's run")
    arguments = parser.parse_args(argv)
    record = load(arguments.record)
    documents = parts.read(arguments.documents)
    if arguments.command == "update":
        for path, text in parts.update(documents, record).items():
            if text != documents[path]:
                pathlib.Path(path).write_text(text, encoding="utf-8")
        return 0
    found = parts.check(documents, record, parts.quotes())
    for failure in found:
        print(f"FAIL {failure}")
    print(f"learn.docs: {len(found)} disagreements" if found else
          "learn.docs: generated parts, diagrams and prose agree with the run")
    return 1 if found else 0


def main(argv=None):
    return errors.report("learn.docs", docs_command, argv)


if __name__ == "__main__":
    sys.exit(main())
