"""The experiments that the documents show. A document shows one by marking
its part, <!-- generated: experiment-NAME -->: that mark is the one
declaration of which experiments are the documents' (the committed pages
follow it). The part is the experiment's diff from the program's run, made by
learn.experiment.compare, and the prose around it, from the experiment's
numbered title (**3. ...**) to the next title or heading, is about that
experiment's run, and is checked against its record."""
import re

from learn.experiment import compare

from . import markdown

PREFIX = "experiment-"
# An experiment's numbered title, "**3. Build as C++14.**" or "**1a. ...**",
# and a heading: where the prose of one experiment begins or ends.
TITLE = re.compile(r"^\*\*\d+[a-z]?\. ", re.M)
HEADING = re.compile(r"^#{1,6} ", re.M)
# A hunk's header, as prose quotes one: "@@ -9,5 +9,11 @@".
HUNK = re.compile(r"@@ -\d+(?:,\d+)? \+\d+(?:,\d+)? @@")


def part_name(name):
    return PREFIX + name


def shown(text):
    """The experiments whose parts `text` marks, in its order."""
    return [name[len(PREFIX):] for name in markdown.part_names(text) if name.startswith(PREFIX)]


def part(baseline, name, run):
    """The part of the experiment `name`: its diff from `baseline` (a record's
    or a transcript's path) to `run`, and the list of its labels. A row of
    context that would be wider than a phone's column behind its sign (the
    title and its underline are) is left out at a hunk's edge: a row of the
    transcript cannot be wrapped."""
    return compare.document_part(baseline, name, run, fits) + "\n"


def fits(text):
    return 1 + len(text) <= markdown.CODE_COLUMNS


def sections(text):
    """[(experiment, start, end)]: where in `text` the prose of each experiment
    it shows lies, its part included."""
    fences = [(match.start(), match.end()) for match in markdown.FENCE.finditer(text)]

    def outside(match):
        return not any(start <= match.start() < end for start, end in fences)
    titles = [match.start() for match in TITLE.finditer(text) if outside(match)]
    bounds = sorted(titles + [match.start() for match in HEADING.finditer(text)
                              if outside(match)])
    found = []
    for match in markdown.GENERATED.finditer(text):
        if not match.group(1).startswith(PREFIX):
            continue
        before = [bound for bound in bounds if bound <= match.start()]
        start = before[-1] if before and before[-1] in titles else match.start()
        end = next((bound for bound in bounds if bound > match.start()), len(text))
        found.append((match.group(1)[len(PREFIX):], start, end))
    return found


def split(text):
    """(the text without the experiments' prose, [(experiment, its prose)])."""
    found = sections(text)
    rest, at = [], 0
    for _, start, end in found:
        rest.append(text[at:start])
        at = max(at, end)
    rest.append(text[at:])
    return "".join(rest), [(name, text[start:end]) for name, start, end in found]


def hunk_failures(path, text, where, diffs):
    """Each hunk header that the prose of `text` quotes and none of `diffs`
    (the parts it may speak of) shows."""
    shown_hunks = {hunk for diff in diffs for hunk in HUNK.findall(diff)}
    prose = markdown.prose(markdown.hand_written(text))
    return [f"{path}{where} explains the hunk `{hunk}`, which no diff it speaks of shows: "
            "correct the prose to the diff it is about"
            for hunk in dict.fromkeys(HUNK.findall(prose)) if hunk not in shown_hunks]
