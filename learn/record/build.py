"""From the probe's facts to the record (learn/record/format.py): each row
tied to its cause and its operation, each object given one identity for its
whole life, its place by containment and ownership, and its name from it.

An object is its address and type, from the first frame that sees it until
its destructor has run; a constructor seen after that, or by another call at
the same place, makes a new one. Its lifetime begins when its constructor
completes and ends when its destructor starts, so the rows it is alive after
are those from its construction's last row to the row before its
destruction's first."""
import json
import os
import pathlib

from . import format as record_format
from . import rows as row_rule


class Sources:
    """The files a record points at, relative to its source root. An
    experiment's copy carries a manifest (experiment.json) that maps each line
    gdb reports, in the original or in the .edit file that #line names, back to
    the copy's own, and says which lines the edit wrote."""

    def __init__(self, source_root, project_root):
        self.root = pathlib.Path(source_root).resolve()
        self.project = pathlib.Path(project_root).resolve()
        manifest = self.root / "experiment.json"
        self.files, self.origins, self.changes = {}, {}, None
        if manifest.is_file():
            files = json.loads(manifest.read_text(encoding="utf-8"))["files"]
            self.changes = {}
            for path, entry in files.items():
                self.files[path] = entry["text"]
                for line, (origin, origin_line) in enumerate(entry["origins"], 1):
                    self.origins[(str(pathlib.Path(origin).resolve()), origin_line)] = (path, line)
                    if pathlib.Path(origin).suffix != ".edit":
                        continue
                    self.changes.setdefault(path, []).append(line)

    def roots(self):
        """The folders whose sources are the program's own."""
        return sorted({str(self.root), str(self.project)} |
                      {str(pathlib.Path(origin).parent) for origin, _ in self.origins})

    def line_map(self):
        """{"FILE:LINE": [path, line]} for the probe."""
        return {f"{origin}:{line}": list(place) for (origin, line), place in self.origins.items()}

    def relative(self, file):
        """A file gdb names, relative to the source root (or the project)."""
        path = pathlib.Path(file)
        if not path.is_absolute():
            return file
        for root in (self.root, self.project):
            if root == path or root in path.parents:
                relative = path.relative_to(root).as_posix()
                break
        else:
            relative = os.path.relpath(path, self.project)
        if relative not in self.files and path.is_file() and self.holds(path):
            self.files[relative] = path.read_text(encoding="utf-8", errors="replace")
        return relative

    def holds(self, path):
        """Whether a file is one of the program's own: inside a root once
        its links are followed, so that a link that a program made among
        them never has another file read into its record."""
        real = path.resolve()
        return any(pathlib.Path(root) in real.parents for root in self.roots())

    def statement(self, path, line):
        lines = self.files.get(path, "").splitlines()
        return lines[line - 1].strip() if 0 < line <= len(lines) else ""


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
        return function["name"][len(prefix):]
    return function["name"]


def unqualified(name):
    """'D::useU(U&)' -> 'useU', 'makeD()' -> 'makeD'."""
    return name.split("(")[0].split("::")[-1]


class Builder:
    def __init__(self, events, name, sources):
        self.sources = sources
        self.name = name
        start = next((event for event in events if event["kind"] == "start"), {})
        main = start.get("main")
        self.main_file = sources.relative(main["file"]) if main else None
        self.events = events
        self.objects, self.current = [], {}
        self.exceptions, self.throwing = [], None
        self.main_seen = False
        self.seen_files = set()  # every file of the program's own that a frame was in
        self.unseen_parameters = {}  # (address, type) -> its place, for parameters not yet seen

    # -- objects ----------------------------------------------------------------

    def entry(self, ref, running, constructing_frame=None):
        """The object at `ref`'s place: the one known there, or a new one
        where a constructor starts again after its destructor or in another
        call than the one that built it (a delegating constructor's frames
        are one call)."""
        key = object_key(ref)
        entry = self.current.get(key)
        new = entry is None or constructing_frame is not None and (
            entry["destruction"] is not None or
            entry["_built_by"] not in (None, constructing_frame) and
            entry["_built_by"] not in running)
        if new:
            entry = {"id": len(self.objects) + 1, "type": ref["class"], "name": None,
                     "storage": None, "whole": None, "role": None, "construction": None,
                     "destruction": None, "born": None, "died": None, "moves": [],
                     "_places": [], "_inside": None, "_region": None, "_by_value": False,
                     "_made_in": None, "_built_by": constructing_frame}
            self.objects.append(entry)
            self.current[key] = entry
        elif constructing_frame is not None and entry["_built_by"] is None:
            entry["_built_by"] = constructing_frame
        return entry

    def learn_place(self, entry, facts, cause_function):
        if entry["_made_in"] is None:
            entry["_made_in"] = facts.get("frame") or cause_function
        if facts.get("inside") and entry["_inside"] is None:
            whole = self.current.get(object_key(facts["inside"]["object"]))
            if whole is not None and whole is not entry:
                entry["_inside"] = (whole, facts["inside"]["path"])
        if facts.get("variable"):
            self.add_place(entry, facts["variable"])
        if facts.get("region") and entry["_region"] is None:
            entry["_region"] = facts["region"]
        if facts.get("by_value"):
            entry["_by_value"] = True

    @staticmethod
    def add_place(entry, variable):
        place = {key: variable[key] for key in ("variable", "function", "storage", "declared",
                                                "block", "body", "path")}
        if place not in entry["_places"]:
            entry["_places"].append(place)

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
                                       if frame["function"]["kind"] == "constructor"]}
        self.exceptions.append(exception)
        self.throwing = exception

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

    def build(self):
        writes = [event for event in self.events if event["kind"] == "write"]
        split = row_rule.split([write["data"] for write in writes])
        rows_of = {}
        for number, text, owner in split:
            rows_of.setdefault(owner, []).append((number, text))
        rows, last_row, write_index = [], 0, -1
        ended = {"status": None, "signal": None, "stopped": None}
        for event in self.events:
            if event["kind"] == "throw":
                self.throw(event, last_row)
            elif event["kind"] == "catch":
                self.catch(event, last_row)
            elif event["kind"] == "end":
                ended = {key: event[key] for key in ("status", "signal", "stopped")}
            elif event["kind"] == "write":
                write_index += 1
                own = rows_of.get(write_index, [])
                first = own[0][0] if own else last_row
                last = own[-1][0] if own else last_row
                rows += self.write(event, own, first, last)
                last_row = last
        if self.throwing is not None:  # never caught: every constructor it met was left
            self.leave(self.throwing, set())
        return self.finish(rows, writes, ended)

    def write(self, event, own, first, last):
        """The rows `own` that a write made, from `first` to `last`; the
        objects its frames work on learn their places, spans and moves."""
        frames = [frame for frame in event["frames"] if not frame["function"]["deleting"]]
        for frame in frames:
            self.seen_files.add(self.sources.relative(frame["file"]))
        phase = self.phase(frames)
        cause, chain = self.cause(frames)
        cause_function = unqualified(cause["function"]["name"]) \
            if cause and not cause["function"]["artificial"] else None
        built = self.track_objects(event, frames, (first, last), cause_function)
        self.track_moves(chain, built, first, last)
        innermost = next((frame for frame in reversed(chain) if frame["this"] is not None), None)
        target = built.get(object_key(innermost["this"])) if innermost else None
        moved = None
        if innermost is not None and innermost["function"]["kind"] == "constructor":
            moved = self.source_of(innermost, chain, built)[0]
        unwinding = self.throwing["id"] if self.throwing is not None and innermost and \
            innermost["function"]["kind"] == "destructor" else None
        place = (self.sources.relative(cause["file"]), cause["line"]) if cause else (None, None)
        return [{"row": number, "text": text, "file": place[0], "line": place[1],
                 "statement": self.sources.statement(*place) if cause else None,
                 "function": cause_function, "phase": phase,
                 "chain": [operation_name(frame) for frame in chain],
                 "running": {"name": chain[-1]["function"]["name"],
                             "kind": chain[-1]["function"]["kind"],
                             "class": chain[-1]["function"]["class"],
                             "file": self.sources.relative(chain[-1]["file"]),
                             "line": chain[-1]["line"]} if chain else None,
                 "object": target["id"] if target else None,
                 "moved_from": moved["id"] if moved else None,
                 "unwinding": unwinding, "alive": []}
                for number, text in own]

    def track_objects(self, event, frames, rows, cause_function):
        """{key: object} of each object the frames work on, outermost first,
        so that a whole is known before its parts; each learns where it is,
        and its construction or destruction spans `rows`."""
        facts = {object_key(entry): entry for entry in event["objects"]}
        running = {frame_key(frame) for frame in frames}
        built = {}
        for frame in reversed(frames):
            if frame["this"] is None:
                continue
            key = object_key(frame["this"])
            kind = frame["function"]["kind"]
            constructing = frame_key(frame) if kind == "constructor" else None
            if constructing:
                self.unseen_parameters.pop(key, None)  # a new object at that place
            entry = built.get(key) or self.entry(frame["this"], running, constructing)
            if kind == "destructor" and entry["construction"] is None and \
                    key in self.unseen_parameters:
                self.add_place(entry, self.unseen_parameters.pop(key))
            built[key] = entry
            self.learn_place(entry, facts.get(key, {}), cause_function)
            if kind in ("constructor", "destructor"):
                self.span(entry, "construction" if kind == "constructor" else "destruction",
                          *rows)
        for named in event.get("names", []):
            entry = self.current.get(object_key(named))
            if entry is not None:
                self.add_place(entry, named["variable"])
        for parameter in event.get("parameters", []):
            key = object_key(parameter)
            entry = self.current.get(key)
            if entry is not None and entry["destruction"] is None:
                self.add_place(entry, parameter["variable"])
            else:
                # Not seen yet, as a parameter whose constructor writes
                # nothing is not: it is known by this name when it dies.
                self.unseen_parameters[key] = parameter["variable"]
        return built

    def track_moves(self, chain, built, first, last):
        """Each constructor of the chain that builds from a source: the
        source's move into it spans these rows too."""
        for frame in chain:
            if frame["this"] is None or frame["function"]["kind"] != "constructor":
                continue
            source, kind = self.source_of(frame, chain, built)
            if source is None:
                continue
            target = built[object_key(frame["this"])]
            move = next((move for move in source["moves"] if move["into"] == target["id"]), None)
            if move is None:
                source["moves"].append({"into": target["id"], "first": first, "last": last,
                                        "kind": kind})
            else:
                move["last"] = last

    # -- names and storage ------------------------------------------------------

    def finish(self, rows, writes, ended):
        counts = {}
        for entry in self.objects:
            self.resolve(entry, counts)
        for entry in self.objects:
            construction = entry["construction"]
            if construction is not None and construction["completed"] and \
                    construction["last"] is not None:
                entry["born"] = construction["last"]
            elif construction is None and entry["storage"]["kind"] == "static":
                # Built before the first row, by a constructor that writes nothing.
                entry["born"] = 0
            if entry["destruction"] is not None:
                entry["died"] = entry["destruction"]["first"]
        by_id = {entry["id"]: entry for entry in self.objects}
        for row in rows:
            self.at_block_end(row, by_id)
        for row in rows:
            row["alive"] = [entry["id"] for entry in self.objects
                            if entry["born"] is not None and entry["born"] <= row["row"] and
                            (entry["died"] is None or entry["died"] > row["row"])]
        for entry in self.objects:
            for private in [field for field in entry if field.startswith("_")]:
                del entry[private]
        for exception in self.exceptions:
            del exception["_constructors"]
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
        the elements of an array."""
        if row["running"] is None or row["running"]["kind"] != "destructor" or \
                row["object"] is None or row["unwinding"] is not None:
            return
        root = by_id[row["object"]]
        while root["whole"] is not None:
            root = by_id[root["whole"]]
        scope = root.get("_scope")
        if scope is None or scope["storage"] != "automatic" or \
                scope["function"] != row["function"] or scope["declared"] != row["line"]:
            return
        row["line"] = scope["block"][1]
        row["statement"] = self.sources.statement(row["file"], row["line"])

    def resolve(self, entry, counts):
        """Gives `entry` its storage and name: by its whole where it is a
        part; by its variables; by what reaches it; or as what it is."""
        if entry["name"] is not None:
            return
        if entry["_inside"] is not None:
            whole, path = entry["_inside"]
            self.resolve(whole, counts)
            entry["whole"], entry["role"] = whole["id"], role_of(path)
            entry["storage"] = dict(whole["storage"])
            entry["name"] = part_name(path, whole["name"])
            return
        direct = [place for place in entry["_places"] if not indirect(place)]
        reached = [place for place in entry["_places"] if indirect(place)]
        if direct:
            # One object under several names: a return value elided into
            # the caller's variable is both.
            entry["name"] = " = ".join(dict.fromkeys(place_name(place, entry["type"])
                                                     for place in direct))
            first = direct[0]
            kind = {"static": "static", "parameter": "parameter"}.get(first["storage"],
                                                                      "automatic")
            owner = owned_by = None
            if any("element" in step for step in first["path"]) and entry["_region"] == "heap":
                # A container's element lives in the storage the container
                # allocated, and the container destroys it.
                kind, owner, owned_by = "heap", "container", place_name({**first, "path": []})
            elif any("value" in step or "within" in step for step in first["path"]):
                # In a standard object's own storage, as an optional's value
                # is: that object, not the block, ends its life.
                owner, owned_by = "standard object", place_name({**first, "path": []})
            entry["storage"] = {"kind": kind, "function": first["function"] if kind != "heap"
                                else None, "block": None if first["body"] else first["block"],
                                "bound_to": None, "owned_by": owned_by, "owner": owner}
            entry["_scope"] = first
            return
        region = entry["_region"] or "stack"
        references = [place for place in reached if place["storage"] == "reference"]
        if region == "stack" and references:
            bound = " = ".join(dict.fromkeys(place_name(place) for place in references))
            entry["storage"] = {"kind": "temporary", "function": entry["_made_in"],
                                "block": None, "bound_to": bound, "owned_by": None,
                                "owner": None}
            entry["name"] = f"the temporary `{entry['type']}` bound to {bound}"
            return
        kind = {"stack": "unnamed" if entry["_by_value"] else "temporary",
                "static": "static", "heap": "heap"}[region]
        owners = [place for place in reached if place["path"][0].get("pointee") == "owns"]
        entry["storage"] = {"kind": kind, "function": entry["_made_in"] if region == "stack"
                            else None, "block": None, "bound_to": None,
                            "owned_by": place_name({**owners[0], "path": []}) if owners else None,
                            "owner": "smart pointer" if owners else None}
        if reached:
            entry["name"] = place_name(reached[0], entry["type"])
            return
        counts[(kind, entry["type"])] = counts.get((kind, entry["type"]), 0) + 1
        number = counts[(kind, entry["type"])]
        label = {"unnamed": "unnamed", "temporary": "temporary", "static": "static",
                 "heap": "heap"}[kind]
        entry["name"] = f"{label} `{entry['type']}` #{number}"


def indirect(place):
    """Whether a place only reaches the object, through a reference or a
    pointer, rather than holding it."""
    return place["storage"] == "reference" or any("pointee" in step for step in place["path"])


def role_of(path):
    """A part's role from the steps from its whole: {"base": B}, or
    {"member": "c_"} ("cs[1]" for an element of a member array)."""
    if len(path) == 1 and "base" in path[0]:
        return {"base": path[0]["base"]}
    return {"member": "".join(step_code(step) for step in path).lstrip(".")}


def step_code(step):
    if "member" in step:
        return f".{step['member']}"
    if "index" in step:
        return f"[{step['index']}]"
    if "base" in step:
        return f".{step['base']}"
    return ""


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


def place_name(place, type_name=None):
    """A variable's name for what it holds, with the steps into it:
    "makeD's `d`", "main's `two[1]`", "`exitSpacer`", "useU's parameter `u`",
    "element 0 of main's `v`", "the `D` that main's `p` owns"."""
    owner = place["function"]
    if place["storage"] == "parameter":
        owner = f"{owner}'s parameter"
    elif place["storage"] == "static" and owner:
        owner = f"{owner}'s static"
    elif owner:
        owner = f"{owner}'s"
    code, phrase = place["variable"], None

    def current():
        if phrase is not None:
            return phrase
        return f"{owner} `{code}`" if owner else f"`{code}`"

    for step in place["path"]:
        if "index" in step and phrase is None:
            code += f"[{step['index']}]"
        elif "member" in step and phrase is None:
            code += f".{step['member']}"
        elif "index" in step or "member" in step:
            phrase = f"`{step_code(step).lstrip('.')}` of {phrase}"
        elif "base" in step:
            phrase = f"{step['base']} part of {current()}"
        elif "element" in step:
            phrase = f"element {step['element']} of {current()}"
        elif "value" in step:
            phrase = f"the value in {current()}"
        elif "within" in step:
            phrase = f"the `{type_name or 'object'}` in {current()}"
        elif "pointee" in step:
            verb = "owns" if step["pointee"] == "owns" else "points to"
            phrase = f"the `{type_name or 'object'}` that {current()} {verb}"
    return current()


def build_record(events, name, sources):
    """The record of the run the probe's `events` describe."""
    return record_format.validate(Builder(events, name, sources).build())
