"""From the probe's facts to the record (learn/record/format.py): each row
tied to its cause and its operation, each object given one identity for its
whole life and its places by containment and ownership, each from the row it
is first seen at (learn/record/naming.py makes its names from them).

An object is its address and type, from the first frame that sees it until
its destructor has run; a constructor seen after that, or by another call at
the same place, makes a new one. Its lifetime begins when its constructor
completes and ends when its destructor starts, so the rows it is alive after
are those from its construction's last row to the row before its
destruction's first."""
import re

from . import facts as facts_format
from .arrays import Arrays
from . import closures
from . import format as record_format
from . import rows as row_rule
from .holders import before_held, called_through, calls_places, date_places, \
    follow_moved_holders, hand_on_targets, held_by, indirect, library_parts, shift_on_insert, \
    variables_of
from .lives import begin_aggregates, end_unseen, end_with_deleted_parts, move_between
from .naming import RANGE, Context, ordinal, step_code
from .scopes import function_name, held_outside, jumped_from, jumps_of, move_on_return, scope_at
from .shapes import Record
from .sources import Sources
from .storages import split_reused


def frame_key(frame):
    return (frame["function"]["name"], frame["frame"])


def object_key(ref):
    return (ref["address"], ref["type"])


def operation_name(frame):
    """A frame's function as the chain shows it: a constructor or destructor
    by its own name, 'D(D&&)', '~B()'; any other function in full."""
    function = frame["function"]
    prefix = f"{function['class']}::" if function["class"] else ""
    if function["kind"] in ("constructor", "destructor") and function["name"].startswith(prefix):
        return closures.operation(function["name"][len(prefix):])
    return closures.operation(function["name"])


def library_function(name):
    """A library's function as the program names it: without template
    arguments, parameters, the library's inline namespaces or the C
    library's internal alias, none of which the program writes.

      'std::variant<Note, int>::emplace<Note, int>(int&&)' -> 'std::variant::emplace'
      'std::__cxx11::list<Card, std::allocator<Card> >::pop_front()' -> 'std::list::pop_front'
      '__GI_exit' -> 'exit'
      'std::set<Tag>::erase[abi:cxx11](const_iterator)' -> 'std::set::erase'
    """
    name = re.sub(r"\b__(?:cxx11|1)::|\[abi:\w+\]", "", name)
    name = re.sub(r"^__GI_", "", name)
    while True:
        plainer = re.sub(r"<[^<>]*>", "", name)
        if plainer == name:
            return name.split("(")[0]
        name = plainer


def assignment(frame):
    """Whether a frame's function is its class's assignment operator."""
    return frame["this"] is not None and "::operator=(" in frame["function"]["name"]


class Builder:
    def __init__(self, events, name, sources):
        self.sources = sources
        self.name = name
        start = next((event for event in events if event["kind"] == "start"), {})
        main = start.get("main")
        self.main_file = sources.relative(main["file"]) if main else None
        self.objects, self.current = [], {}
        self.exceptions, self.throwing = [], None
        self.main_seen = False
        self.seen_files = set()  # every file of the program's own that a frame was in
        self.unseen_parameters = {}  # (address, type) -> its place, for parameters not yet seen
        self.context = Context([])
        self.arrays = Arrays()

    # -- objects ----------------------------------------------------------------

    def entry(self, ref, running, constructing_frame=None):
        """The object at `ref`'s place: the one known there, or a new one
        where a constructor starts again after its destructor or in another
        call than the one that built it (a delegating constructor's frames
        are one call)."""
        key = object_key(ref)
        entry = self.current.get(key)
        # A destructor that runs while the constructor that built the object
        # still does, as a delegating constructor's that throws, is its own.
        new = entry is None or constructing_frame is not None and \
            entry["_built_by"] != constructing_frame and (
                entry["destruction"] is not None or entry["_destroyed"] is not None or
                entry["_built_by"] is not None and entry["_built_by"] not in running)
        if new:
            return self.create(ref, constructing_frame)
        if constructing_frame is not None and entry["_built_by"] is None:
            entry["_built_by"] = constructing_frame
        return entry

    def create(self, ref, built_by):
        """A new object at `ref`'s place, which a constructor's frame
        `built_by` (or none seen) builds."""
        entry = {"id": len(self.objects) + 1, "type": ref["class"], "places": None,
                 "storage": None, "whole": None, "role": None, "construction": None,
                 "destruction": None, "born": None, "died": None, "moves": [],
                 "_places": [], "_since": [], "_inside": None, "_region": None,
                 "_by_value": False, "_made_in": None, "_built_by": built_by,
                 "_library": None, "_exception": None, "_target": None, "_alone": False,
                 "_array": None, "_array_deleted": False, "_completed": None,
                 "_destroyed": None, "_source": (None, None), "_assignments": 0,
                 "_assigned_from": (None, None), "_open": 0}
        self.objects.append(entry)
        self.current[object_key(ref)] = entry
        return entry

    def learn_place(self, entry, facts, cause_function, since):
        if entry["_made_in"] is None:
            entry["_made_in"] = facts.get("frame") or cause_function
        if facts.get("inside") and entry["_inside"] is None:
            whole = self.current.get(object_key(facts["inside"]["object"]))
            if whole is not None and whole is not entry:
                entry["_inside"] = (whole, facts["inside"]["path"])
        if facts.get("variable"):
            self.add_place(entry, facts["variable"], since)
        if facts.get("region") and entry["_region"] is None:
            entry["_region"] = facts["region"]
        if facts.get("by_value"):
            entry["_by_value"] = True
        if facts.get("library") and entry["_library"] is None:
            entry["_library"] = facts["library"]

    def _learn_others(self, facts, built, cause_function, since):
        """Where the objects the probe found beside the frames' own are, as
        what a frame copies or moves from: a smart pointer that a silent
        move made its owner names it from here."""
        for key, found in facts.items():
            if key not in built and key in self.current:
                self.learn_place(self.current[key], found, cause_function, since)

    @staticmethod
    def add_place(entry, variable, since):
        """Adds a place of `entry`'s, with the first row it was seen at."""
        place = {key: variable[key] for key in ("variable", "function", "storage", "declared",
                                                "block", "body", "path")}
        place["call"] = variable.get("call", 1)
        if variable.get("binding"):
            place["binding"] = variable["binding"]
        if place not in entry["_places"]:
            entry["_places"].append(place)
            entry["_since"].append(since)

    @staticmethod
    def span(entry, field, first, last):
        if entry[field] is None:
            entry[field] = {"first": first, "last": last}
            if field == "construction":
                entry[field]["completed"] = True
        else:
            entry[field]["last"] = max(entry[field]["last"], last)

    # -- the events -------------------------------------------------------------

    def cause(self, frames):
        """(the cause frame, the chain's frames outermost first). The cause is
        the innermost frame of a free function of main's file. Before and
        after main there is none: the cause is then the implementation's
        function that initialises a static, on its definition's line, where
        there is one; else the outermost frame of ours, which is then also
        the first of the chain."""
        drivers = [index for index, frame in enumerate(frames)
                   if frame["this"] is None and not frame["function"]["artificial"] and
                   self.main_file is not None and
                   self.sources.relative(frame["file"]) == self.main_file]
        artificial = [index for index, frame in enumerate(frames)
                      if frame["function"]["artificial"]]
        if drivers:
            cause, inner = frames[drivers[0]], frames[:drivers[0]]
        elif artificial:
            cause, inner = frames[artificial[0]], frames[:artificial[0]]
        elif frames:
            cause, inner = frames[-1], frames
        else:
            return None, []
        # The operations of objects, and the function the statement itself
        # calls: the helpers they call to write are how a line is written.
        chain = [frame for index, frame in enumerate(inner)
                 if not frame["function"]["artificial"] and
                 (frame["this"] is not None or index == len(inner) - 1 and frame is not cause)]
        return cause, list(reversed(chain))

    def phase(self, frames):
        if any(frame["function"]["name"] == "main()" for frame in frames):
            self.main_seen = True
            return "main"
        return "after main" if self.main_seen else "before main"

    def source_of(self, frame, chain, built):
        """The object a move or copy builds from: its parameter where gdb can
        name it; else, for a part built by its whole's constructor, the same
        part of the whole's source."""
        if frame["source"] is not None:
            return self.current.get(object_key(frame["source"])), frame["source"]["kind"]
        target = built.get(object_key(frame["this"]))
        if assignment(frame):
            return target["_assigned_from"] if target is not None else (None, None)
        if target is not None and target["_source"][0] is not None:
            return target["_source"]
        if frame["function"]["name"].endswith("()"):
            # A default constructor builds from nothing, even within a move:
            # a member that a move constructor leaves out is built so.
            return None, None
        target = built.get(object_key(frame["this"]))
        if target is None or target["_inside"] is None:
            return None, None
        whole, path = target["_inside"]
        outer = next((other for other in chain if other["this"] is not None and
                      built.get(object_key(other["this"])) is whole), None)
        if outer is None or outer["function"]["kind"] != "constructor":
            return None, None
        whole_source, kind = self.source_of(outer, chain, built)
        if whole_source is None:
            return None, None
        part = next((entry for entry in self.objects if entry["_inside"] is not None and
                     entry["_inside"][0] is whole_source and entry["_inside"][1] == path and
                     entry["destruction"] is None), None)
        return part, kind

    def throw(self, event, last_row):
        frames = [frame for frame in event["frames"] if not frame["function"]["artificial"]]
        where = frames[0] if frames else None
        exception = {"id": len(self.exceptions) + 1, "type": event.get("exception"),
                     "thrown": self.place(where, last_row), "caught": None, "left": [],
                     "_constructors": [(frame_key(frame), object_key(frame["this"]))
                                       for frame in frames
                                       if frame["function"]["kind"] == "constructor"],
                     # The call it is thrown in, told from another of its
                     # function by the frames outside it.
                     "_call": (where["function"]["name"], len(frames)) if where else None}
        self.exceptions.append(exception)
        self.throwing = exception
        # The exception object is built before the throw begins, in memory
        # that the implementation allocates for it.
        thrown = next((entry for (address, _), entry in self.current.items()
                       if address == event.get("thrown") and entry["destruction"] is None and
                       entry["type"] == exception["type"]), None)
        if thrown is not None and thrown["_exception"] is None:
            thrown["_exception"] = exception["id"]
        for facts in event.get("objects", []):
            entry = self.current.get(object_key(facts))
            if entry is not None:
                self.learn_place(entry, facts, None, last_row)

    def catch(self, event, last_row):
        if self.throwing is None:
            return
        frames = [frame for frame in event["frames"] if not frame["function"]["artificial"]]
        self.throwing["caught"] = self.place(frames[0] if frames else None, last_row)
        self.leave(self.throwing, {frame_key(frame) for frame in frames})
        self.throwing = None

    def leave(self, exception, still_running):
        """Marks each constructor the exception left as never completed."""
        for frame, key in exception["_constructors"]:
            entry = self.current.get(key)
            if frame in still_running or entry is None:
                continue
            if entry["construction"] is None:
                entry["construction"] = {"first": None, "last": None, "completed": False}
            entry["construction"]["completed"] = False
            if entry["id"] not in exception["left"]:
                exception["left"].append(entry["id"])

    def place(self, frame, last_row):
        if frame is None:
            return {"after": last_row, "file": None, "line": None, "function": None}
        return {"after": last_row, "file": self.sources.relative(frame["file"]),
                "line": frame["line"], "function": frame["function"]["name"]}

    def build(self, events):
        writes = [event for event in events if event["kind"] in facts_format.OUTPUT]
        rows_of = {}
        for number, text, owner, last in row_rule.spans([write["data"] for write in writes]):
            rows_of.setdefault(owner, []).append((number, text, last - owner + 1))
        rows, last_row, write_index, stacks = [], 0, -1, {}
        ended = {"status": None, "signal": None, "stopped": None}
        jumps = jumps_of(events)
        for event in events:
            if event["kind"] == "throw":
                self.throw(event, last_row)
            elif event["kind"] == "catch":
                self.catch(event, last_row)
            elif event["kind"] in ("construct", "constructed", "destroy", "assign"):
                # The first row that shows what happens between two rows is
                # the later one: the state after a row is the state as it is
                # written.
                self.member(event, last_row if rows else None)
            elif event["kind"] == "end":
                ended = {key: event[key] for key in ("status", "signal", "stopped")}
            elif event["kind"] == "more":
                write_index += 1  # it owns no row: its row's first write read the frames
            elif event["kind"] == "write":
                write_index += 1
                own = rows_of.get(write_index, [])
                first = own[0][0] if own else last_row
                last = own[-1][0] if own else last_row
                rows += self.write(event, own, (first, last), jumps.get(write_index))
                stacks.update((number, tuple((frame["function"]["name"], frame["line"])
                                             for frame in reversed(event["frames"])))
                              for number, _, _ in own)
                last_row = last
        if self.throwing is not None:  # never caught: every constructor it met was left
            self.leave(self.throwing, set())
        return self.finish(rows, writes, ended, stacks)

    def member(self, event, last_row):
        """A constructor's start or completion, or a destructor's start, of
        the program's own classes, whether or not it writes, after row
        `last_row` (None before the first): an object built between two rows
        is alive after the earlier one, as the later one is written, and one
        destroyed between them is no longer alive as the later is."""
        next_row = 0 if last_row is None else last_row + 1
        key = object_key(event["this"])
        entry = self.current.get(key)
        if event["kind"] == "construct":
            # The object already under construction at its place, where this
            # constructor is one that another delegates to; else a new one.
            self.unseen_parameters.pop(key, None)
            ongoing = entry is not None and entry["destruction"] is None and \
                entry["_destroyed"] is None and entry["_completed"] is None and \
                (entry["construction"] is None or entry["construction"]["completed"])
            if not ongoing:
                if entry is not None and entry["_completed"] is not None and \
                        entry["destruction"] is None and entry["_destroyed"] is None:
                    # Its storage is reused, which ends its life if nothing
                    # ended it before [basic.life], as nothing is seen to
                    # end an object whose destructor is trivial.
                    entry["_destroyed"] = next_row
                entry = self.create(event["this"], (event["function"]["name"], event["frame"]))
            entry["_open"] += 1
            if event.get("source"):
                # Read at its start, as a parameter without a name is.
                entry["_source"] = (self.current.get(object_key(event["source"])),
                                    event["source"]["kind"])
            return
        if event["kind"] == "assign":
            if entry is not None:
                # Each assignment is one of its own, from its own source.
                entry["_assignments"] += 1
                entry["_assigned_from"] = (self.current.get(object_key(event["source"])),
                                           event["source"]["kind"]) \
                    if event["source"] else (None, None)
            return
        if entry is None and event["kind"] == "destroy" and event.get("frames"):
            entry = self.entry(event["this"], {frame_key(frame) for frame in event["frames"]})
        if entry is None:
            return
        if event.get("frames"):
            cause, _ = self.cause(event["frames"])
            self.learn_place(entry, next((facts for facts in event["objects"]
                                          if object_key(facts) == key), {}),
                             function_name(cause["function"]["name"])
                             if cause and not cause["function"]["artificial"] else None,
                             next_row)
        if event["kind"] == "constructed":
            # A delegating constructor completes after the one it delegates to.
            entry["_completed"] = 0 if last_row is None else last_row
            entry["_open"] -= 1
            if entry["_open"] > 0 and entry["_target"] is None:
                # A target that wrote nothing, which a delegating
                # constructor still running delegated to: it completed
                # after this row.
                entry["_target"] = {"first": entry["_completed"],
                                    "last": entry["_completed"], "between": True}
            move_between(entry)
        if event["kind"] == "destroy" and entry["_destroyed"] is None:
            entry["_destroyed"] = next_row

    def write(self, event, own, span, jump):
        """The rows `own` that a write made, over `span` (first, last); the
        objects its frames work on learn their places, spans and moves;
        `jump` is the `goto` that ran just before, if any."""
        first, last = span
        frames = [frame for frame in event["frames"] if not frame["function"]["deleting"]]
        for frame in frames:
            self.seen_files.add(self.sources.relative(frame["file"]))
        phase = self.phase(frames)
        cause, chain = self.cause(frames)
        cause_function = function_name(cause["function"]["name"]) \
            if cause and not cause["function"]["artificial"] else None
        built = self.track_objects(event, frames, (first, last), cause_function)
        self.track_moves(chain, built, first, last)
        innermost = next((frame for frame in reversed(chain) if frame["this"] is not None), None)
        target = built.get(object_key(innermost["this"])) if innermost else None
        moved = moved_kind = None
        if innermost is not None and (innermost["function"]["kind"] == "constructor" or
                                      assignment(innermost)):
            moved, moved_kind = self.source_of(innermost, chain, built)
        unwinding = self.throwing["id"] if self.throwing is not None and innermost and \
            innermost["function"]["kind"] == "destructor" else None
        place = (self.sources.relative(cause["file"]), cause["line"]) if cause else (None, None)
        if jump is not None and cause is not None and innermost is not None and \
                innermost["function"]["kind"] == "destructor" and jumped_from(jump, cause, event):
            # Leaving a block by a `goto` or a `return`: the jump is the statement.
            place = (self.sources.relative(jump["file"]), jump["line"])
        elif unwinding is not None and cause is not None and self.throwing["_call"] == \
                (cause["function"]["name"], len([frame for frame in frames[frames.index(cause):]
                                                 if not frame["function"]["artificial"]])):
            # Left by a `throw` of its own call: g++ runs the destructor on
            # the block's closing line, but the throw is the statement.
            place = (self.throwing["thrown"]["file"], self.throwing["thrown"]["line"])
        return [{"row": number, "text": text, "file": place[0], "line": place[1],
                 "statement": self.sources.statement(*place) if cause else None,
                 "function": cause_function, "phase": phase,
                 "chain": [operation_name(frame) for frame in chain],
                 "running": running_of(chain[-1], moved_kind, self.sources) if chain else None,
                 "object": target["id"] if target else None,
                 "moved_from": moved["id"] if moved else None,
                 "unwinding": unwinding, "writes": writes, "alive": []}
                for number, text, writes in own]

    def track_objects(self, event, frames, rows, cause_function):
        """{key: object} of each object the frames work on, outermost first,
        so that a whole is known before its parts; each learns where it is,
        and its construction or destruction spans `rows`."""
        facts = {object_key(entry): entry for entry in event["objects"]}
        running = {frame_key(frame) for frame in frames}
        built, outer, caller = {}, False, None
        for frame in reversed(frames):
            if frame["this"] is None:
                caller = frame
                continue
            key = object_key(frame["this"])
            kind = frame["function"]["kind"]
            constructing = frame_key(frame) if kind == "constructor" else None
            if constructing:
                self.unseen_parameters.pop(key, None)  # a new object at that place
            if constructing and key in built and \
                    any(other["function"]["kind"] == "constructor" and
                        other["this"] is not None and object_key(other["this"]) == key
                        for other in frames if other is not frame):
                # A constructor within another of the same object: the outer
                # one delegates to it.
                self.span(built[key], "_target", *rows)
            entry = built.get(key) or self.entry(frame["this"], running, constructing)
            if kind == "destructor" and entry["construction"] is None and \
                    key in self.unseen_parameters:
                self.add_place(entry, self.unseen_parameters.pop(key), rows[0])
            built[key] = entry
            if caller is not None and not outer:
                self.arrays.track(entry, frame, caller, function_name(caller["function"]["name"]))
            if constructing and not outer:
                # No constructor of a whole runs around it: a member so built
                # is one of an aggregate's, initialised by its initializer.
                entry["_alone"] = True
            outer = True
            self.learn_place(entry, facts.get(key, {}), cause_function, rows[0])
            if kind in ("constructor", "destructor"):
                self.span(entry, "construction" if kind == "constructor" else "destruction",
                          *rows)
            if kind == "destructor" and entry["_built_by"] not in running:
                entry["_built_by"] = None  # a constructor at its place builds another
        self._learn_others(facts, built, cause_function, rows[0])
        for named in event.get("names", []):
            entry = self.current.get(object_key(named))
            if entry is not None:
                self.add_place(entry, named["variable"], rows[0])
        for parameter in event.get("parameters", []):
            key = object_key(parameter)
            entry = self.current.get(key)
            if entry is not None and entry["destruction"] is None:
                self.add_place(entry, parameter["variable"], rows[0])
            else:
                # Not seen yet, as a parameter whose constructor writes
                # nothing is not: it is known by this name when it dies.
                self.unseen_parameters[key] = parameter["variable"]
        return built

    def track_moves(self, chain, built, first, last):
        """Each constructor or assignment of the chain that builds or
        assigns from a source: the source's move or copy into it spans these
        rows too. An object is built once, but may be assigned to again:
        each assignment whose start was seen is one of its own."""
        for frame in chain:
            if frame["this"] is None or frame["function"]["kind"] != "constructor" and \
                    not assignment(frame):
                continue
            source, kind = self.source_of(frame, chain, built)
            if source is None:
                continue
            target = built[object_key(frame["this"])]
            operation = target["_assignments"] if assignment(frame) else None
            move = next((move for move in source["moves"] if move["into"] == target["id"] and
                         move["_by"] == operation), None)
            if move is None:
                source["moves"].append({"into": target["id"], "first": first, "last": last,
                                        "kind": kind, "_by": operation})
            else:
                move["last"] = last

    # -- names and storage ------------------------------------------------------

    def finish(self, rows, writes, ended, stacks):
        """The record, from its `rows` and `stacks` ({row: ((function, line),
        ...) of the frames that wrote it, outermost first})."""
        counts = {}
        split_reused(self.objects)
        self.context = Context([place for entry in self.objects for place in entry["_places"]])
        number_the_reached(self.objects)
        for entry in self.objects:
            self.resolve(entry, counts)
            before_held(entry, rows, counts, self.objects)
        for entry in self.objects:
            set_life(entry)
        number_the_placed(self.objects)
        begin_aggregates(self.objects)
        end_with_deleted_parts(self.objects)
        end_unseen(self.objects, rows, self.context.recursive)
        for entry in reversed(self.objects):
            whole = by_id_of(self.objects, entry["whole"])
            if whole is not None and whole["destruction"] is not None and \
                    entry["destruction"] is not None:
                # Its parts are destroyed after its destructor's body, as
                # part of its destruction.
                whole["destruction"]["last"] = max(whole["destruction"]["last"],
                                                   entry["destruction"]["last"])
        by_id = {entry["id"]: entry for entry in self.objects}
        for row in rows:
            self.at_block_end(row, by_id)
        for entry in self.objects:
            if "scopes" in entry:
                move_on_return(entry["scopes"], rows, stacks)
            date_places(entry, rows, stacks)
            called_through(entry, rows)
        library_parts(self.objects)
        shift_on_insert(self.objects, rows, counts)
        wholes = variables_of(self.objects)
        for entry in self.objects:
            follow_moved_holders(entry, wholes, by_id)
        hand_on_targets(self.objects)
        mark_alive(self.objects, rows)
        closures.name_types(self.objects, rows)
        for entry in self.objects:
            if entry["_target"] is not None:
                entry["delegation"] = {key: entry["_target"][key]
                                       for key in ("first", "last", "between")
                                       if key in entry["_target"]}
            for private in [field for field in entry if field.startswith("_")]:
                del entry[private]
            for move in entry["moves"]:
                del move["_by"]
        for exception in self.exceptions:
            del exception["_constructors"], exception["_call"]
        record = {"format": record_format.FORMAT, "program": self.name,
                  "transcript": "".join(write["data"] for write in writes),
                  "exit": ended, "stderr": "", "sources": {},
                  "changes": self.sources.changes, "objects": self.objects,
                  "exceptions": self.exceptions, "rows": rows}
        files = self.seen_files | \
            {exception[side]["file"] for exception in self.exceptions
             for side in ("thrown", "caught") if exception[side] and exception[side]["file"]} | \
            set(self.sources.changes or {})
        record["sources"] = {path: self.sources.files[path] for path in sorted(files)
                             if path in self.sources.files}
        return record

    def at_block_end(self, row, by_id):
        """A local's destructor runs where its block ends; the compiler may
        still put that code on the line that declared it, as g++ does for
        the elements of an array. An element of a container that a local
        holds lives in storage the container allocated: it may die within
        the local's declaration, as a vector grows."""
        if row["running"] is None or row["running"]["kind"] != "destructor" or \
                row["object"] is None or row["unwinding"] is not None:
            return
        root = by_id[row["object"]]
        while root["whole"] is not None:
            root = by_id[root["whole"]]
        scope = scope_at(root.get("_scopes", []), row["row"])
        if scope is None or scope["storage"] != "automatic" or held_outside(scope) or \
                scope["function"] != row["function"] or scope["declared"] != row["line"]:
            return
        row["line"] = scope["block"][1]
        row["statement"] = self.sources.statement(row["file"], row["line"])

    def resolve(self, entry, counts):
        """Gives `entry` its storage and places: by its whole where it is a
        part; by its variables; by what reaches it; or as what it is."""
        if entry["storage"] is not None:
            return
        mark = self.context.mark
        if entry["_inside"] is not None:
            self.resolve(entry["_inside"][0], counts)
            if not name_capture(entry):
                name_part(entry, self.context)
            return
        if name_binding(entry, self.objects) or name_tuple_variable(entry, self.objects) or \
                self.arrays.name(entry) or name_apart(entry, counts):
            return
        direct = [place for place in entry["_places"] if not indirect(place)]
        reached = [place for place in entry["_places"] if indirect(place)]
        # A range-for's range that holds what a variable of another call
        # held: what that call returned, a temporary the range is bound to.
        ranges = [place for place in reached if place["variable"] == RANGE and
                  not any((place["function"], place["call"]) == (other["function"], other["call"])
                          for other in direct)]
        # The value of a standard object, seen in its storage before its
        # printer shows it: one place, not two.
        direct = [place for place in direct if not (
            place["path"] and "value" in place["path"][-1] and
            any(other["path"][-1:] == [{"within": True}] and other["path"][:-1] ==
                place["path"][:-1] and other["variable"] == place["variable"] and
                other["function"] == place["function"] for other in direct))]
        if direct:
            # One object in the places of several calls: a return value
            # elided into the caller's variable is the callee's local until
            # the call returns, and so is one that a range-for's range holds,
            # returned into it.
            entry["places"] = calls_places(entry, direct + ranges, self.context)
            first = direct[0]
            kind, owner, owned_by = held_by(entry, first, mark)
            entry["storage"] = {"kind": kind, "function": first["function"] if kind != "heap"
                                else None, "block": None if first["body"] else first["block"],
                                "bound_to": None, "owned_by": owned_by, "owner": owner}
            if owner == "container" and ranges:
                entry["storage"]["range_of"] = mark({**ranges[0], "path": []})
            set_scopes(entry)
            return
        region = entry["_region"] or "stack"
        if region == "stack" and name_bound_element(entry, reached, self.context):
            return
        listed = [place for place in reached if place["storage"] == "reference" and
                  any("element" in step for step in place["path"])]
        if region == "stack" and listed:
            # An element of what a reference refers to, on the stack: of the
            # array behind a std::initializer_list, which lives as long as
            # the list, and the list as long as the reference bound to it.
            entry["storage"] = {"kind": "temporary", "function": entry["_made_in"],
                                "block": None, "bound_to": [mark({**listed[0], "path": []})],
                                "owned_by": None, "owner": None}
            entry["places"] = [mark(listed[0])]
            return
        references = [place for place in reached if place["storage"] == "reference"]
        if region == "stack" and references:
            bound = list({repr(marked): marked for marked in map(mark, references)}.values())
            entry["storage"] = {"kind": "temporary", "function": entry["_made_in"],
                                "block": None, "bound_to": bound, "owned_by": None,
                                "owner": None}
            entry["places"] = [{"kind": "bound", "to": bound}]
            return
        kind = {"stack": "unnamed" if entry["_by_value"] else "temporary",
                "static": "static", "heap": "heap"}[region]
        owners = [place for place in reached
                  if place["path"] and place["path"][-1].get("pointee") == "owns"]
        entry["storage"] = {"kind": kind, "function": entry["_made_in"] if region == "stack"
                            else None, "block": None, "bound_to": None,
                            "owned_by": mark({**owners[0], "path": owners[0]["path"][:-1]})
                            if owners else None,
                            "owner": "smart pointer" if owners else None,
                            **({"shared": True} if owners and owners[0]["path"][-1].get("shared")
                               else {})}
        if reached:
            # Each smart pointer that owns it in turn, as a move hands it on,
            # and a pointer seen to hold it after one did, as `release` lets
            # it go to; each std::function whose target it is in turn, as a
            # swap or a move hands it on; else the first pointer or reference
            # seen to reach it.
            held = [place for place in reached if place in owners or owners and
                    first_seen(entry, place) > first_seen(entry, owners[0])] or \
                [place for place in reached if place["path"][-1:] == [{"pointee": "target"}]] \
                or reached[:1]
            entry["places"] = [{"from": first_seen(entry, place), **mark(place, nth=nth)}
                               for place, nth in zip(held,
                                                     [entry.get("_nth")] + [None] * len(held))]
            return
        counts[(kind, entry["type"])] = counts.get((kind, entry["type"]), 0) + 1
        entry["places"] = [{"kind": "counted", "label": kind,
                            "number": counts[(kind, entry["type"])]}]


def first_seen(entry, place):
    """The row `entry` was first seen at in `place`."""
    return entry["_since"][entry["_places"].index(place)]


def running_of(frame, source_kind, sources):
    """The row's innermost operation, and the line of its body that runs;
    an assignment says whether it copies or moves ("copy", "move", or None
    where the record cannot tell), as its source's kind says."""
    function = frame["function"]
    running = {"name": function["name"], "kind": function["kind"],
               "class": function["class"], "file": sources.relative(frame["file"]),
               "line": frame["line"]}
    if assignment(frame):
        running["assigns"] = source_kind
    if frame.get("via"):
        running["via"] = library_function(frame["via"])
        element = list_element(frame["via"])
        if element:
            # Its parameter is a list: what it copies from may be the list's.
            running["from_list"] = element
    return running


def list_element(function):
    """The element type of the std::initializer_list that a function's
    parameters take ('std::vector<T>::vector(std::initializer_list<T>, ...)'
    -> 'T'), or None."""
    parameters = function.split("(", 1)[-1]
    start = parameters.find("std::initializer_list<")
    if start < 0:
        return None
    depth, begin = 1, start + len("std::initializer_list<")
    for index in range(begin, len(parameters)):
        depth += {"<": 1, ">": -1}.get(parameters[index], 0)
        if depth == 0:
            return parameters[begin:index].strip()
    return None


def name_apart(entry, counts):
    """Names an object that no variable holds and that is neither a
    temporary nor a heap object: the exception object, or one that a
    function of the standard library makes in its own frame. Returns
    whether it was one."""
    if entry["_exception"] is not None:
        kind, function = "exception", None
    elif entry["_library"] is not None and not any(not indirect(place)
                                                   for place in entry["_places"]):
        kind, function = "library", entry["_library"]
    else:
        return False
    counts[(kind, function, entry["type"])] = counts.get((kind, function, entry["type"]), 0) + 1
    number = counts[(kind, function, entry["type"])]
    entry["places"] = [{"kind": kind, "number": number,
                        **({"function": function} if function else {})}]
    entry["storage"] = {"kind": kind, "function": function, "block": None, "bound_to": None,
                        "owned_by": None, "owner": None}
    return True


def number_the_reached(objects):
    """Objects that one pointer reaches, one after another (a smart
    pointer given a new object, a pointer assigned again), are its 1st,
    its 2nd, ...: the old and the new may be alive at once."""
    groups = {}
    for entry in objects:
        places = entry["_places"]
        if entry["_inside"] is None and places and all(indirect(place) for place in places):
            groups.setdefault(repr(places[0]), []).append(entry)
    for entries in groups.values():
        if entries[0]["_places"][0]["path"][-1:] == [{"pointee": "points"}]:
            # A pointer whose object was deleted holds an invalid pointer
            # value: the object made next at its address is not its, unless
            # it was given that object again, which its address cannot tell.
            entries = [entries[0]] + [entry for earlier, entry in zip(entries, entries[1:])
                                      if not ended_before(earlier, entry) or
                                      unplace(entry, entries[0]["_places"][0])]
        for number, entry in enumerate(entries, 1):
            entry["_nth"] = ordinal(number) if len(entries) > 1 else None


def number_the_placed(objects):
    """Objects made by placement new-expressions in one array of bytes and
    alive at once are its 1st, its 2nd, ... as they were made: the array's
    name alone would give them one name. One alive there alone needs none,
    as in another call of the function, whose array is another."""
    def placed(place):
        return place["kind"] == "variable" and any("buffer" in step for step in place["path"])

    def spot(place):
        return repr({key: value for key, value in place.items() if key != "from"})
    groups = {}
    for entry in objects:
        for place in filter(placed, entry["places"] or []):
            if entry not in groups.setdefault(spot(place), []):
                groups[spot(place)].append(entry)
    for where, entries in groups.items():
        for together in alive_together(entries):
            for number, entry in enumerate(together, 1):
                for place in entry["places"]:
                    if len(together) > 1 and placed(place) and spot(place) == where:
                        place["nth"] = ordinal(number)


def alive_together(entries):
    """`entries` (in the order they were made) in groups, each begun by one
    made after all those before it had died."""
    groups, end = [], None
    for entry in entries:
        if end is None or (entry["born"] or 0) >= end:
            groups.append([])
            end = None
        groups[-1].append(entry)
        died = entry["died"] if entry["died"] is not None else float("inf")
        end = died if end is None else max(end, died)
    return groups


def ended_before(earlier, later):
    """Whether `earlier`'s destruction began before `later`'s construction."""
    return earlier["destruction"] is not None and later["construction"] is not None and \
        earlier["destruction"]["first"] is not None and \
        later["construction"]["first"] is not None and \
        earlier["destruction"]["first"] < later["construction"]["first"]


def unplace(entry, place):
    """Drops `place` from those `entry` was seen at. Returns False."""
    kept = [(since, other) for since, other in zip(entry["_since"], entry["_places"])
            if other != place]
    entry["_since"], entry["_places"] = [since for since, _ in kept], \
        [other for _, other in kept]
    return False


def mark_alive(objects, rows):
    """Each row's objects alive, from their birth up to their death: one
    sweep over the rows, whatever their number and the objects'."""
    starting, alive = {}, {}
    for entry in objects:
        if entry["born"] is not None:
            starting.setdefault(entry["born"], []).append(entry)
    begun = sorted(starting)
    for row in rows:
        while begun and begun[0] <= row["row"]:
            alive.update((entry["id"], entry) for entry in starting[begun.pop(0)])
        for number in [number for number, entry in alive.items()
                       if entry["died"] is not None and entry["died"] <= row["row"]]:
            del alive[number]
        row["alive"] = sorted(alive)


def set_life(entry):
    """The rows after which an object is alive, and at which it dies."""
    construction = entry["construction"]
    if construction is not None and construction["completed"] and \
            construction["last"] is not None:
        entry["born"] = construction["last"]
    elif construction is None and entry["_completed"] is not None:
        entry["born"] = entry["_completed"]
    elif construction is None and entry["storage"]["kind"] == "static":
        # Built before the first row, by a constructor that writes nothing.
        entry["born"] = 0
    if entry["destruction"] is not None:
        entry["died"] = entry["destruction"]["first"]
    elif entry["_destroyed"] is not None:
        entry["died"] = entry["_destroyed"]


def name_capture(entry):
    """A member of a lambda's closure object that g++ names for what it
    captures (`__spare`): the capture of `spare`, which the closure owns.
    Returns whether it was one."""
    whole, path = entry["_inside"]
    member = path[0].get("member", "") if len(path) == 1 else ""
    if not member.startswith("__"):
        return False
    entry["places"] = [{"kind": "capture", "whole": whole["id"], "variable": member[2:]}]
    entry["storage"] = {**whole["storage"], "owner": "closure",
                        "owned_by": {"kind": "object", "id": whole["id"]}}
    return True


def name_part(entry, context):
    """A part's storage is its whole's; a member that a structured
    binding declares a name for is known by that name."""
    whole, path = entry["_inside"]
    entry["whole"], entry["role"] = whole["id"], role_of(path)
    entry["storage"] = dict(whole["storage"])
    entry["places"] = [{"kind": "part", "whole": whole["id"], "path": path}]
    if entry["_alone"] and entry["role"].get("member"):
        whole["aggregate"] = True
    binding = bound_name(entry)
    if binding is not None and not any(not indirect(place) for place in whole["_places"]):
        entry["role"]["binding"] = binding["variable"]
        entry["places"] = [context.mark(binding)]


def set_scopes(entry):
    """The places that hold `entry`, each from the row it was first seen
    at; where they are of more than one call, as an object's returned by the
    named return value optimisation are (the callee's local is the caller's
    variable, whose block ends it), the record says so."""
    entry["_scopes"] = [(since, place) for since, place in
                        zip(entry["_since"], entry["_places"]) if not indirect(place)]
    if entry["storage"]["kind"] == "automatic" and \
            len({(place["function"], place["call"]) for _, place in entry["_scopes"]}) > 1:
        entry["scopes"] = [{"from": since, "function": place["function"],
                            "block": None if place["body"] else place["block"]}
                           for since, place in entry["_scopes"]]


def name_bound_element(entry, reached, context):
    """Names an object that a structured binding declaration's name refers
    to, an element of its unnamed variable of a tuple-like type, by that
    name. Only the standard's such types are known to hold what their `get`
    returns. Returns whether it was one."""
    bindings = [place for place in reached
                if place.get("binding", "").startswith(("std::pair<", "std::tuple<",
                                                        "std::array<"))]
    if not bindings:
        return False
    entry["places"] = [context.mark(bindings[0])]
    entry["storage"] = {"kind": "automatic", "function": bindings[0]["function"],
                        "block": None if bindings[0]["body"] else bindings[0]["block"],
                        "bound_to": None,
                        "owned_by": {"kind": "type", "type": bindings[0]["binding"]},
                        "owner": "binding"}
    return True


def name_binding(entry, objects):
    """Names the unnamed variable of a structured binding declaration by
    the names it declares, which gdb gives as variables at its members.
    Returns whether it was one."""
    if entry["_places"]:
        return False
    parts = [part for part in objects if part["_inside"] is not None and
             part["_inside"][0] is entry and bound_name(part) is not None]
    if not parts:
        return False
    first = bound_name(parts[0])
    entry["places"] = [{"kind": "binding", "function": first["function"],
                        "variables": [bound_name(part)["variable"] for part in parts]}]
    entry["storage"] = {"kind": "automatic", "function": first["function"],
                        "block": None if first["body"] else first["block"],
                        "bound_to": None, "owned_by": None, "owner": None}
    entry["_scopes"] = [(0, first)]
    return True


def name_tuple_variable(entry, objects):
    """Names the unnamed variable of a structured binding declaration of a
    tuple-like type of the program's own, which a name it declares reaches:
    each name is bound to what `get` gives for it, which may be anything,
    so the record says no more than that. Returns whether it was one."""
    if any(not indirect(place) for place in entry["_places"]) or \
            entry["_region"] not in (None, "stack"):
        return False
    reached = []
    for other in objects:
        root = other
        while root["_inside"] is not None and root is not entry:
            root = root["_inside"][0]
        if root is entry:
            reached += [place for place in other["_places"]
                        if place.get("binding") == entry["type"]]
    if not reached:
        return False
    first = reached[0]
    names = dict.fromkeys(place["variable"] for place in reached
                          if place["function"] == first["function"])
    entry["places"] = [{"kind": "tuple binding", "function": first["function"],
                        "variables": list(names)}]
    entry["storage"] = {"kind": "automatic", "function": first["function"],
                        "block": None if first["body"] else first["block"],
                        "bound_to": None, "owned_by": None, "owner": None}
    entry["_scopes"] = [(0, {**first, "storage": "automatic"})]
    return True


def bound_name(part):
    """The variable that names `part` itself, a member of an object that no
    variable holds: a name a structured binding declares, or None."""
    return next((place for place in part["_places"] if not indirect(place) and
                 not place["path"] and place["storage"] == "automatic"), None)


def by_id_of(objects, number):
    return next((entry for entry in objects if entry["id"] == number), None) \
        if number is not None else None


def role_of(path):
    """A part's role from the steps from its whole: {"base": B}, or
    {"member": "c_"} ("cs[1]" for an element of a member array)."""
    if len(path) == 1 and "base" in path[0]:
        return {"base": path[0]["base"], **({"virtual": True} if path[0].get("virtual") else {})}
    return {"member": "".join(step_code(step) for step in path).lstrip(".")}


def build_record(events: list[facts_format.Event], name: str, sources: Sources) -> Record:
    """The record of the run the probe's `events` describe."""
    facts_format.validate(events)
    record: Record = Builder(events, name, sources).build(events)
    record_format.validate(record)
    return record
