"""Names made from the places a record holds, when the record is shown: the
Markdown that says which object a row works on, as the place in force at that
row says it ("the `Token` that main's `first` owns" until the move, "... main's
`second` owns" after it).

A record holds places as data (learn/record/format.py); the builder gives
each variable's place what tells it from the others of its run (`Context`),
so that two objects alive at one row never get one name, and this module
only reads them:

  Names(record).of(object_id, row) -> Markdown
  Names(record).changes(object_id) -> [{"from": row, "name": Markdown}]
  Names(record).place(place, row) -> Markdown of a storage's place

  python3 -m learn.record.naming RECORD.json
      prints {id: [{"from": row, "name": Markdown}]} of the record's objects
"""

import json
import re
import sys

from learn import errors
from learn.record import closures
from learn.record import format as record_format

# g++'s name of the reference that a range-based for binds its range to.
RANGE = "__for_range"
# What destroys the object a unique_ptr owned after storing the pointer to
# another: reset stores the new pointer, then deletes the old, and a
# move-assignment is a reset [unique.ptr.single.modifiers]; and a
# std::function's old target, which an assignment swaps into the new
# std::function it makes [func.wrap.func.con].
LETS_GO = ("std::unique_ptr::reset", "std::unique_ptr::operator=", "std::function::operator=")
# How a variable's name says its storage, after its function's.
QUALIFIERS = {"parameter": " parameter", "static": " static", "thread": " thread_local"}


def ordinal(number):
    """1 -> '1st', 2 -> '2nd', 11 -> '11th', 23 -> '23rd'."""
    ending = "th" if 10 <= number % 100 <= 20 else {1: "st", 2: "nd", 3: "rd"}.get(
        number % 10, "th")
    return f"{number}{ending}"


def step_code(step):
    if "member" in step:
        return f".{step['member']}"
    if "index" in step:
        return f"[{step['index']}]"
    if "base" in step:
        return f".{step['base']}"
    return ""


def typed(type_name):
    """How a type reads in a name: "`D`", or what the record calls a class
    the program never named ("closure of the lambda on line 7")."""
    if type_name is None:
        return "`object`"
    return type_name if closures.is_closure_type(type_name) else f"`{type_name}`"


def part_name(path, whole_name):
    """'B part of W', '`c_` of W', '`cs[1]` of B part of W'."""
    name = whole_name
    code = ""
    for step in path:
        if "base" in step:
            if code:
                name = f"`{code}` of {name}"
                code = ""
            name = f"{step['base']} part of {name}"
        else:
            code += step_code(step)
    return f"`{code.lstrip('.')}` of {name}" if code else name


class Context:
    """What a place's name needs to know of the others of its run, so that
    two objects alive at once never share a name: the functions whose
    locals were seen in more than one call at once (a recursive function's),
    and the storages each vector was seen with, in the order first seen (a
    vector that grows moves its elements to new storage, and the old and
    the new element 0 live side by side while it does). `mark` writes it
    into a place, as the record holds it."""

    def __init__(self, places):
        self.recursive = {place["function"] for place in places if place.get("call", 1) > 1}
        self.storages = {}
        for place in places:
            for index, step in enumerate(place["path"]):
                if "storage" in step:
                    found = self.storages.setdefault(self.container(place, index), [])
                    if step["storage"] not in found:
                        found.append(step["storage"])

    @staticmethod
    def container(place, index):
        return (place["variable"], place["function"], place.get("call", 1), place["storage"],
                repr(place["path"][:index]))

    def mark(self, place, **more):
        """The record's place of a variable's `place` (seen by the probe):
        its call marked where its function was seen recursive, and each
        element's storage by its number where its vector had more than one.
        What the compiler names, the learner does not see: a lambda's
        capture is by what it captures, a range-for's range by its `for`."""
        path = []
        for index, step in enumerate(place["path"]):
            if step.get("member", "").startswith("__"):
                step = {"capture": step["member"][2:]}
            if "storage" in step:
                storage = place["path"][index]["storage"]
                # Numbered among the storages of its container's generation
                # only, where storages.split_reused has told them apart.
                found = [other for other in self.storages.get(self.container(place, index), [])
                         if generation(other) == generation(storage)]
                step = {key: value for key, value in step.items() if key != "storage"}
                if len(found) > 1 and storage in found:
                    step["storage"] = found.index(storage) + 1
            path.append(step)
        marked = {"kind": "variable",
                  "variable": None if place["variable"] == RANGE else place["variable"],
                  "function": place["function"], "storage": place["storage"],
                  "call": place.get("call", 1), "block": place["block"], "path": path}
        if place["variable"] == RANGE:
            marked["range"] = True
        if place["function"] in self.recursive:
            marked["recursive"] = True
        marked.update({key: value for key, value in more.items() if value})
        return marked


def generation(storage):
    """The generation of the container that a storage is of, where it is
    known."""
    return storage[2] if isinstance(storage, tuple) else None


def place_name(place, type_name=None):
    """A variable's name for what it holds, with the steps into it, from a
    place as the record holds it: "makeD's `d`", "main's `two[1]`",
    "`exitSpacer`", "useU's parameter `u`", "element 0 of main's `v`", "the
    `D` that main's `p` owns", "countdown's `level` in its 2nd call",
    "element 0 of main's `v` in its 2nd storage", "the 2nd `D` that main's
    `p` owns" (its "nth"); with "by_member", a member by its variable:
    "`spares` of main's `garage`"."""
    owner = place["function"]
    if place["storage"] == "parameter" or owner:
        owner = f"{owner}'s" + QUALIFIERS.get(place["storage"], "")
    code, phrase = place["variable"] or "", None
    # A static or thread_local local is one object for every call.
    call = f" in its {ordinal(place.get('call', 1))} call" \
        if place.get("recursive") and place["storage"] not in ("static", "thread") else ""

    def current(by_member=False):
        if phrase is not None:
            return phrase
        variable, member = code, ""
        if by_member:
            # A member that holds elements is named as a part is: "element 0
            # of `spares` of main's `garage`".
            variable, _, member = code.partition(".")
        named = (f"{owner} `{variable}`" if owner else f"`{variable}`") + call
        if place.get("range"):
            named = f"the range of {owner} `for` on line {place['block'][0]}"
        return f"`{member}` of {named}" if member else named

    for number, step in enumerate(place["path"], start=1):
        if "capture" in step:
            phrase = f"the capture of `{step['capture']}` in {current()}"
        elif "index" in step and phrase is None:
            code += f"[{step['index']}]"
        elif "member" in step and phrase is None:
            code += f".{step['member']}"
        elif "index" in step or "member" in step:
            phrase = f"`{step_code(step).lstrip('.')}` of {phrase}"
        elif "base" in step:
            phrase = f"{step['base']} part of {current()}"
        elif "element" in step:
            phrase = element_name(step, current(by_member=True))
        elif "pair" in step:
            phrase = f"`{step['pair']}` of {current()}"
        elif "value" in step or "within" in step:
            phrase = f"the {typed(type_name)} in {current()}"
        elif "buffer" in step:
            nth = place.get("nth")
            phrase = f"the {nth + ' ' if nth else ''}{typed(type_name)} made in " \
                f"{current()}"
        elif "pointee" in step and number < len(place["path"]):
            # An object of a type the place does not say, whose member holds this one.
            phrase = f"what {current()} {'owns' if step['pointee'] == 'owns' else 'points to'}"
        elif "pointee" in step:
            phrase = pointee_name(step["pointee"], place, type_name, current())
    return current(by_member=place.get("by_member", False))


def pointee_name(pointee, place, type_name, holder):
    """"the `D` that main's `p` owns", "the 2nd `D` that main's `p` points
    to", "the target of main's `f`" (a std::function's)."""
    let_go = place.get("let_go")
    until = None if let_go is None else \
        "until this row" if let_go["first"] == let_go["row"] else f"until row {let_go['first']}"
    if pointee == "target":
        return f"the target of {holder}" + (f" {until}" if until else "")
    verb = "owns" if pointee == "owns" else "points to"
    if verb == "owns" and until:
        verb = f"owned {until}"
    nth = place.get("nth")
    return f"the {nth + ' ' if nth else ''}{typed(type_name)} that {holder} {verb}"


def element_name(step, container):
    """'element 0 of main's `v` in its 2nd storage'; a map's element is a
    pair of its key and its mapped value: '`second` of element 0 of ...',
    named by its key where the probe read one, as its place among the
    others changes while it lives: '`second` of the element with key `3`
    of ...'."""
    storage = f" in its {ordinal(step['storage'])} storage" if step.get("storage") else ""
    name = f"the element with key `{step['key']}` of {container}" if "key" in step else \
        f"element {step['element']} of {container}{storage}"
    return f"`{step['pair']}` of {name}" if step.get("pair") else name


def slot(place):
    """Where an element of a container is: (what tells the container's
    storage from any other, the element's index), or None for a place in
    no container."""
    path = place.get("path") or []
    elements = [index for index, step in enumerate(path) if "element" in step]
    if place["kind"] != "variable" or not elements:
        return None
    last = elements[-1]
    storage = {key: value for key, value in path[last].items() if key != "element"}
    holder = {key: value for key, value in place.items() if key not in ("from", "path")}
    return json.dumps([holder, path[:last], storage], sort_keys=True), path[last]["element"]


def plain_function(name):
    """A function's name without its template arguments or ABI tag, even
    where the name was cut among them: 'std::swap<Coin>' -> 'std::swap'."""
    name = re.sub(r"\[abi:\w+\]", "", name)
    while True:
        plainer = re.sub(r"<[^<>]*>", "", name)
        if plainer == name:
            return name.split("<")[0].split("(")[0]
        name = plainer


def reserved(function):
    """Whether a function of the standard library is named, in any of its
    scopes, by a name that the implementation reserves for itself, one with a
    leading underscore ('std::__detail::__variant::_Copy_assign_base<false,
    Fan>::operator=', 'std::__insertion_sort'): the learner never wrote it,
    and it changes with the library's version."""
    return any(scope.startswith("_") for scope in plain_function(function).split("::"))


def in_force(places, row):
    """The place of `places` (each from a row on, in order) in force at
    `row`: the last begun by then, or the first before any has."""
    return next((place for place in reversed(places) if place["from"] <= row), places[0])


def array_label(array):
    return f"the array made by `new[]` in {array['function']}" + \
        (f" #{array['number']}" if array.get("number") else "")


def counted_name(place, type_name):
    """"heap `D` #2"; "heap closure #1 of the lambda on line 7"."""
    if closures.is_closure_type(type_name):
        kind_of, _, lambda_of = type_name.partition(" of ")
        return f"{place['label']} {kind_of} #{place['number']} of {lambda_of}"
    return f"{place['label']} `{type_name}` #{place['number']}"


def counted(label, number):
    return label if number == 1 else f"{label} #{number}"


def taken_over(objects):
    """{object: its destruction} for each object that a smart pointer or a
    std::function holds as its destruction begins, once another is seen held
    in its place: one whose destructor writes nothing ends on its parts'
    rows, after the row that shows the new one held."""
    def key(place):
        if place["kind"] != "variable" or "pointee" not in (place["path"] or [{}])[-1]:
            return None
        return json.dumps({field: value for field, value in place.items()
                           if field not in ("from", "nth")}, sort_keys=True)

    starts = {}
    for entry in objects:
        for place in entry["places"]:
            if key(place) is not None:
                starts.setdefault(key(place), []).append((place["from"], entry["id"]))
    ended = {}
    for entry in objects:
        end = entry.get("destruction")
        place = end and end.get("first") is not None and \
            in_force(entry["places"], end["first"])
        if place and key(place) is not None and any(
                other != entry["id"] and place["from"] < start <= end["first"]
                for start, other in starts[key(place)]):
            ended[entry["id"]] = end
    return ended


class Names:
    """The names of one record's objects, each at a row."""

    def __init__(self, record):
        self.objects = {entry["id"]: entry for entry in record["objects"]}
        # {object: the first and last rows of its destruction, which begins
        # after its smart pointer took another}: its parts are destroyed on
        # the rows after the first, while the smart pointer holds that other.
        self.let_go = {row["object"]: self.objects[row["object"]]["destruction"]
                       for row in record["rows"]
                       if (row.get("running") or {}).get("kind") == "destructor" and
                       (row.get("running") or {}).get("via") in LETS_GO and
                       row.get("object") in self.objects and
                       (self.objects[row["object"]]["destruction"] or {}).get("first") ==
                       row["row"]}
        self.let_go.update(taken_over(record["objects"]))

    def of(self, number, row):
        """The Markdown name of object `number` at `row`."""
        entry = self.objects[number]
        place = in_force(entry["places"], row)
        span = self.let_go.get(number)
        if span is not None and span["first"] <= row <= (span["last"] or span["first"]) and \
                place["kind"] == "variable":
            place = {**place, "let_go": {"first": span["first"], "row": row}}
        return self.place(place, row, entry["type"])

    def place(self, place, row, type_name=None):
        """The Markdown of a place of the record's at `row`: an object's
        own (with its `type_name`) or one of its storage's fields."""
        kind = place["kind"]
        if kind == "variable":
            return place_name(place, type_name)
        if kind in ("object", "part", "capture", "bound"):
            return self.through(place, row, type_name)
        if kind == "counted":
            return counted_name(place, type_name)
        if kind == "exception":
            return counted(f"the exception object `{type_name}`", place["number"])
        if kind == "library":
            function, via = plain_function(place["function"]), place.get("via")
            if not place.get("within") and not reserved(function):
                return counted(f"the {typed(type_name)} that `{function}` makes", place["number"])
            # The function the program called is one it wrote.
            return counted(f"the {typed(type_name)} made within `{via}`"
                           if via and not reserved(via) else
                           f"the {typed(type_name)} that a function of the standard library "
                           "makes", place["number"])
        if kind in ("array", "array element"):
            return array_label(place) if kind == "array" else \
                f"element {place['index']} of {array_label(place['array'])}"
        if kind == "binding":
            names = " and ".join(f"`{variable}`" for variable in place["variables"])
            return f"the {typed(type_name)} whose members {place['function']}'s {names} name"
        if kind == "tuple binding":
            names = " and ".join(f"`{variable}`" for variable in place["variables"])
            return f"the {typed(type_name)} from which `get` gives {place['function']}'s {names}"
        if kind == "type":
            return place["type"]
        raise ValueError(f"no kind of place {kind!r}")

    def through(self, place, row, type_name):
        """A place named by other objects' or variables' names at `row`."""
        if place["kind"] == "object":
            return self.of(place["id"], row)
        if place["kind"] == "part":
            return part_name(place["path"], self.of(place["whole"], row))
        if place["kind"] == "capture":
            return f"the capture of `{place['variable']}` in {self.of(place['whole'], row)}"
        indices = {step["index"] for bound in place["to"] for step in bound["path"][:1]
                   if len(bound["path"]) == 1 and "index" in step}
        if len(indices) == 1 and all(len(bound["path"]) == 1 for bound in place["to"]):
            # An element of an array prvalue, a temporary that the reference
            # is bound to: the reference reaches it by its index.
            whole = self.joined([{**bound, "path": []} for bound in place["to"]], row)
            return f"element {indices.pop()} of the temporary array bound to {whole}"
        return f"the temporary {typed(type_name)} bound to {self.joined(place['to'], row)}"

    def joined(self, places, row):
        """Several places that hold one object: "main's `r` = main's `s`"."""
        return " = ".join(dict.fromkeys(self.place(place, row) for place in places))

    def changes(self, number):
        """Object `number`'s names, each from the row it comes in force at:
        its own places' and those of the objects its name is made from."""
        rows = sorted(self.turns(number))
        names = []
        for row in rows:
            name = self.of(number, row)
            if not names or names[-1]["name"] != name:
                names.append({"from": row, "name": name})
        return names

    def turns(self, number):
        """The rows at which object `number`'s name may change."""
        turns = set()
        if number in self.let_go:
            first, last = self.let_go[number]["first"], self.let_go[number]["last"]
            turns |= {first, min(first + 1, last or first)}
        for place in self.objects[number]["places"]:
            turns.add(place["from"])
            for other in (place.get("whole"), place.get("id")):
                if other is not None:
                    turns |= self.turns(other)
        return turns


def places_of(entry):
    """Every place that `entry`'s record holds of it: its own, and those its
    storage names (the container, owner or references that hold it)."""
    storage = entry["storage"]
    places = list(entry["places"]) + [storage[field] for field in ("owned_by", "range_of")
                                      if storage.get(field)]
    places += storage["bound_to"] or []
    for place in list(places):
        places += place.get("to", [])
    return places


def identity(names, number, row):
    """What tells object `number` apart from the others of its run, and from
    those of another run of the program, at `row`: its type and the place in
    force, with the objects it names by id told by their own identity. A
    variable's block is left out: another run of the program, changed by an
    experiment, has the same variables on other lines."""
    entry = names.objects[number]

    def plain(place):
        return {key: identity(names, value, row) if key in ("whole", "id") else
                [plain(inner) for inner in value] if key == "to" else value
                for key, value in place.items() if key not in ("from", "block")}
    return json.dumps([entry["type"], plain(in_force(entry["places"], row))], sort_keys=True)


def name_of(record, number, row):
    """The Markdown name of `record`'s object `number` at `row`."""
    return Names(record).of(number, row)


def names_command(argv):
    parser = errors.ArgumentParser(prog="python3 -m learn.record.naming",
                                   description="prints the names of a record's objects, "
                                   "each from the row it comes in force at")
    parser.add_argument("record", help="the run's record (JSON)")
    arguments = parser.parse_args(argv)
    try:
        with open(arguments.record, encoding="utf-8") as file:
            record = record_format.validate(json.load(file))
    except (OSError, UnicodeDecodeError, json.JSONDecodeError) as error:
        raise record_format.RecordError(f"{arguments.record} is not a readable JSON record "
                                        f"({error})") from None
    names = Names(record)
    print(json.dumps({entry["id"]: names.changes(entry["id"]) for entry in record["objects"]}))


def main(argv=None):
    return errors.report("learn.record.naming", names_command, argv)


if __name__ == "__main__":
    sys.exit(main())
