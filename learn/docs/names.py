"""The check of what a document's hand-written prose says of the run, against
a record of it, so that renaming a variable of the program, or moving a row,
fails until the prose says so too:

- an object named by its function, "makeD's `u`" (in a picture's alternative
  text or a diagram's label, "makeD's u" or "makeD's<br>u"), is an object of
  the run, a part of one, or the reference one is bound to;
- inline code that is C++ (a name, or code with any of `; ( ) { } &` or
  `::`), and the calls that a sequence diagram's labels show, use only names
  the run knows: its objects', members', types' and functions', the words of
  the sources the record holds, C++'s keywords, names of `std::`, and
  OTHER_NAMES; code quoted whole from those sources or from an experiment's
  .edit file is known as it is, and so is a variable that an experiment's
  added lines declare (its objects are of another run than the program's),
  and the same holds of a C++ program that the document shows whole;
- the size the prose gives the output ("writes the same 495 bytes") is the
  transcript's;
- a row the prose names ("row 14", "rows 10–12") is a row of the run, and
  where its clause names an object (after the row, or before a sentence's
  first row: "makeD's `u` is built at row 7"), the row is one of that
  object's (or of its parts', or its source's), of the kind the clause says
  (built or destroyed). An experiment's prose is of the experiment's run,
  but for "the original's row 14", which is the program's.
"""
import re

from learn.record import format as record_format
from learn.record import naming
from learn.record import rows as row_rule

from . import markdown

IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = frozenset("""
    alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
    concept const consteval constexpr constinit const_cast continue co_await co_return
    co_yield decltype default delete do double dynamic_cast else enum explicit export extern
    false final float for friend goto if inline int long mutable namespace new noexcept not
    nullptr operator or override private protected public register reinterpret_cast requires
    return short signed sizeof static static_assert static_cast struct switch template this
    thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while""".split())
# Names that the documents give in code which no record holds: the tools and
# packages a reader installs, the build's targets, the placeholders of the
# .edit grammar, the one function of the program that every trace goes
# through, which a record leaves out of every chain, and the system calls
# that the recorder meets.
OTHER_NAMES = frozenset("""
    chromium clang cmake gdb googletest make nodejs npm python3 experiments
    FILE FLAG NAME PATH STATEMENT LINE showOperation fork write""".split())

# "makeD's `u`", "`main`'s own `d`", "f's static `once`"
MARKED = re.compile(r"(?:`(\w+)`|\b(\w+))'s (own |static )?`(\w+(?:\[\d+\])?)`")
# "makeD's u" in a picture's alternative text or a diagram's label
PLAIN = re.compile(r"\b(\w+)'s(?: |<br>)(own |static )?(\w+(?:\[\d+\])?)\b")
ROWS = re.compile(r"\b[Rr]ows? (\d+)(?:–(\d+))?")
# What an experiment's prose says before the rows of the program's own run.
ORIGINAL = re.compile(r"\b(?:the original's|the real transcript's|the program's) $", re.I)
SENTENCE = re.compile(r"(?<=[.!?])\s+|\n\s*\n")
CALL = re.compile(r"~?\b[A-Za-z_]\w*\([^()]*\)")
PARTICIPANT = re.compile(r"^\s*(?:create )?(?:participant|actor) \w+ as (.+)$", re.M)
MESSAGE = re.compile(r"^\s*(?:\w+\s*[-<>x)]+\s*\w+|Note (?:over|left of|right of) [\w,]+)\s*:"
                     r"(.*)$", re.M)
# "+ const D& d = makeD();", "+ D two[2];": a variable that an edit's added line declares
DECLARED = re.compile(r"^\+\s*(?:\[\[\w+\]\]\s*)?(?:(?:const|static|constexpr)\s+)*"
                      r"[A-Za-z_][\w:<>,]*"
                      r"(?:\s*[&*]+\s*|\s+)([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?[;={(]", re.M)
# "+ struct Engine {": a class that an added line, or a program shown whole, declares
CLASS = re.compile(r"^\+\s*(?:struct|class)\s+([A-Za-z_]\w*)", re.M)
SIZE = re.compile(r"\bwrites (?:the same )?(\d+) bytes\b")
DYING = ("dies", "dying", "destroyed", "destruction")
BUILT = ("built", "construction", "moved", "move")


def identifiers(text):
    return set(IDENTIFIER.findall(text))


def without_literals(code):
    """C++ code without its string and character literals and comments."""
    code = re.sub(r"//[^\n]*|/\*.*?\*/", " ", code, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', " ", code)


def flat(text):
    return " ".join(text.split())


class Run:
    """What the prose may name: the record's objects, names and sources."""

    def __init__(self, record, quotes=()):
        record_format.validate(record)
        self.record = record
        self.objects = record_format.by_id(record)
        self.spoken = {entry["id"]: spoken_of(entry) for entry in record["objects"]}
        self.named = set().union(*self.spoken.values())
        self.quoted = [flat(text) for text in list(record["sources"].values()) + list(quotes)]
        self.rows = {row["row"]: row for row in record["rows"]}
        self.last_row = max([number for number, _ in row_rule.of_transcript(
            record["transcript"])] + list(self.rows) + [0])
        self.types = {entry["type"] for entry in record["objects"]}
        self.functions = {entry["storage"]["function"] for entry in record["objects"]} | \
            {row["function"] for row in record["rows"]}
        words = set()
        for entry in record["objects"]:
            words |= identifiers(entry["type"]) | identifiers(entry["storage"]["function"] or "")
            for place in naming.places_of(entry):
                words |= identifiers(" ".join(place_words(place)))
            words |= identifiers(" ".join((entry["role"] or {}).values()))
        for row in record["rows"]:
            running = row["running"] or {}
            words |= identifiers(" ".join([row["function"] or "", running.get("name") or "",
                                           running.get("class") or ""] + row["chain"]))
        for text in record["sources"].values():
            words |= identifiers(without_literals(text))
        self.declared = {name for text in quotes for name in DECLARED.findall(text)} | \
            {name for text in quotes for name in CLASS.findall(text)}
        self.words = words | KEYWORDS | OTHER_NAMES | self.declared

    def is_object(self, function, qualifier, variable):
        if function in self.functions and IDENTIFIER.match(variable).group(0) in self.declared:
            return True
        return spoken(function, qualifier, variable) in self.named

    def unknown_names(self, code):
        """The names in C++ `code` that the run does not know, [] if none."""
        if len(IDENTIFIER.findall(code)) > 1 and any(flat(code) in text for text in self.quoted):
            return []
        code = re.sub(r"\bstd::(?:\w+::)*\w+", " ", without_literals(code))
        return sorted(name for name in identifiers(code) if name not in self.words
                      and not name.isdigit())

    def involved(self, row):
        """The variables that hold or reach the objects that a row is an
        operation of, or their wholes, as spoken() gives them."""
        found = set()
        for number in (row["object"], row["moved_from"]):
            entry = self.objects.get(number)
            while entry is not None:
                found |= self.spoken[entry["id"]]
                entry = self.objects.get(entry["whole"])
        return found


def spoken(function, qualifier, variable):
    """How prose names a function's variable: (function, "static " or "",
    the variable with its indices)."""
    return function, "static " if qualifier == "static " else "", variable


def said(name):
    """A mention as prose says it: "makeD's `u`"."""
    function, qualifier, variable = name
    return f"{function}'s {qualifier}`{variable}`"


def spoken_of(entry):
    """The mentions of the variables that the record's places of `entry` are
    in: "main's `two[1]`" for an element of main's array `two`, "main's `v`"
    for an element of the vector, its owner or the reference bound to it."""
    found = set()
    for place in naming.places_of(entry):
        if place["kind"] == "binding":
            found |= {(place["function"], "", variable) for variable in place["variables"]}
        if place["kind"] != "variable" or place["storage"] == "parameter" or \
                place["function"] is None:
            continue
        qualifier = "static " if place["storage"] == "static" else ""
        code = "for" if place.get("range") else place["variable"]
        for step in place["path"]:
            if "index" not in step and "member" not in step:
                break
            code += naming.step_code(step)
        found.add((place["function"], qualifier, code))
        found.add((place["function"], qualifier, code.partition(".")[0]))
    return found


def place_words(place):
    """The names a place's record holds: its variable's, its function's and
    the members' and bases' of its path."""
    words = [str(place.get(key) or "") for key in ("variable", "function", "type")]
    words += place.get("variables", [])
    for step in place.get("path", []):
        words += [step.get(key, "") for key in ("member", "base", "capture")]
    return words


def is_cpp(span):
    if IDENTIFIER.fullmatch(span.lstrip("~")):
        return True
    if span[0] in "-+#@" or "/" in span or " -" in span:
        return False
    return bool(re.search(r"[;(){}&]|::", span))


def object_failures(run, text, pattern, where):
    found = []
    for match in pattern.finditer(text):
        if pattern is MARKED:
            if match.group(2) and match.group(2) not in run.functions:
                continue  # "that part's `C`": English, where no code names the owner
            if match.group(1) in run.types:
                continue  # "the `D`'s `B` part": a class's part, not a function's variable
            function, qualifier, variable = match.group(1) or match.group(2), match.group(3), \
                match.group(4)
        else:
            function, qualifier, variable = match.groups()
        if not run.is_object(function, qualifier, variable):
            found.append(f"{where} names {function}'s {qualifier or ''}`{variable}`, which is no "
                         "object of the run")
    return found


def code_failures(run, spans, where):
    found = []
    for span in spans:
        unknown = run.unknown_names(span)
        if unknown == [span]:
            found.append(f"{where} names `{span}`, which the run does not know: no object, "
                         "member, type or function of it, nor a word of its sources")
        elif unknown:
            found.append(f"{where} has the code `{span}`, whose "
                         f"{', '.join(f'`{name}`' for name in unknown)} the run does not know")
    return found


def named_in(run, clause):
    """The objects a clause of prose names, as the record names them."""
    found = [(m.group(1) or m.group(2), m.group(3), m.group(4)) for m in MARKED.finditer(clause)]
    found += PLAIN.findall(clause)
    # A name that is no object at all is the object check's to report.
    return [spoken(function, qualifier, variable) for function, qualifier, variable in found
            if run.is_object(function, qualifier, variable)]


def said_of(run, sentence, mentions, index):
    """(what the sentence says of its row mention `index`, the objects it
    ties to it): the clause after the mention, up to the next; or, for the
    first mention where that names none, the clause before it ("makeD's `u`
    is built at row 7")."""
    mention = mentions[index]
    end = mentions[index + 1].start() if index + 1 < len(mentions) else len(sentence)
    clause = sentence[mention.end():end]
    named = named_in(run, clause)
    if not named and index == 0:
        clause = sentence[:mention.start()]
        named = named_in(run, clause)
    return clause, named


def row_failures(own, text, where, original=None):
    """What the prose says of rows that its run does not bear out; a row of
    "the original's" is one of `original`'s, where the prose is an
    experiment's and `original` the program's run."""
    found = []
    for sentence in SENTENCE.split(text):
        mentions = list(ROWS.finditer(sentence))
        for index, mention in enumerate(mentions):
            run = original if original and ORIGINAL.search(sentence[:mention.start()]) else own
            first, last = int(mention.group(1)), int(mention.group(2) or mention.group(1))
            if not 0 <= first <= last <= run.last_row:
                found.append(f"{where} names {mention.group(0)}, but the run's rows are "
                             f"0–{run.last_row}")
                continue
            clause, named = said_of(run, sentence, mentions, index)
            if not named:
                continue
            lowered = clause.lower()
            kind = "destructor" if any(word in lowered for word in DYING) else \
                "constructor" if any(word in lowered for word in BUILT) else None
            for number in range(first, last + 1):
                row = run.rows.get(number)
                involved = run.involved(row) if row else []
                found += [f"{where} ties {mention.group(0)} to {said(name)}, but row "
                          f"{number} is no operation of it" for name in named
                          if name not in involved]
                if kind and row and (row["running"] or {}).get("kind") != kind:
                    found.append(f"{where} says {mention.group(0)} is a "
                                 f"{'destruction' if kind == 'destructor' else 'construction'}"
                                 f", but row {number} is not")
    return found


def failures(path, text, record, quotes=(), original=None):
    """What the hand-written prose of the document `text` (at `path`) says of
    the run that `record` does not bear out; `quotes` are further texts that
    the prose may quote code from whole, such as the experiments' .edit files.
    Where `text` is an experiment's prose, `original` is the program's record,
    which its rows of "the original's" are held against."""
    text = markdown.hand_written(text)
    # A program the document shows whole, as its own example, is the source
    # its prose may name, as an experiment's .edit file is.
    programs = [body for info, body in markdown.blocks(text) if info == "cpp"]
    run = Run(record, list(quotes) + ["\n".join(f"+ {line}" for line in body.splitlines())
                                      for body in programs])
    prose = markdown.prose(text)
    found = object_failures(run, prose, MARKED, path)
    for alternative in markdown.pictures(prose):
        found += object_failures(run, alternative, PLAIN, f"{path}, a picture's text,")
    # A possessive's variable is the object check's; the rest of the code is checked here.
    spans = markdown.code_spans(MARKED.sub(" ", prose))
    found += code_failures(run, [span for span in spans if is_cpp(span)], path)
    size = len(record["transcript"].encode("utf-8"))
    found += [f"{path} says the program writes {said} bytes, but the run wrote {size}"
              for said in SIZE.findall(prose) if int(said) != size]
    found += row_failures(run, markdown.CODE.sub(lambda m: m.group(0).replace(".", " "), prose),
                          path, Run(original, quotes) if original else None)
    for diagram in markdown.sequence_diagrams(text):
        where = f"{path}, a sequence diagram,"
        labels = [label.replace("<br>", " ") for label in
                  PARTICIPANT.findall(diagram) + MESSAGE.findall(diagram)]
        for label in labels:
            found += object_failures(run, label, PLAIN, where)
            found += code_failures(run, CALL.findall(label), where)
    return [f"{failure} ({found.count(failure)} times)" if found.count(failure) > 1 else failure
            for index, failure in enumerate(found) if failure not in found[:index]]
