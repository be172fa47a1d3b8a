"""How the rows of two runs line up: the one alignment that an experiment's
diff and its page's marks of where it departs are both made from, so that the
two never tell one change two ways.

A row is keyed by what it shows: its text, and the name of the object it
concerns where both runs name their objects (a bare transcript names none).
The matcher's heuristic that takes frequent items for junk is off: a
transcript repeats its rows ("C()", "~C()") many times over, and with that
heuristic a long run that lacks one row would read as half of it replaced."""
import difflib


def keys(base_rows, run_rows):
    """The keys of two runs' rows, each row a (text, object name or None)
    pair: as they are where both runs name objects, else by text alone."""
    base_rows, run_rows = list(base_rows), list(run_rows)
    if any(name for _, name in base_rows) and any(name for _, name in run_rows):
        return base_rows, run_rows
    return [(text, None) for text, _ in base_rows], [(text, None) for text, _ in run_rows]


def matcher(base_keys, run_keys):
    """The matcher of `base_keys` against `run_keys`: its opcodes say which
    rows are the same, and its grouped opcodes make a diff's hunks."""
    return difflib.SequenceMatcher(None, base_keys, run_keys, autojunk=False)


def opcodes(base_keys, run_keys):
    """[(tag, base start, base end, run start, run end)], as difflib's."""
    return matcher(base_keys, run_keys).get_opcodes()
