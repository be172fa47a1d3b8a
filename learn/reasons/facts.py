"""What the rules read of one record: its objects as the row being
explained names them, made from the record's places."""
from collections.abc import Mapping

from learn.record.naming import Names, in_force


class Shown(Mapping):
    """A record's objects by id as a row shows them: each with its "name"
    at that row, and the places its storage names as Markdown, made from the
    record's places."""

    def __init__(self, names, row):
        self.names, self.row, self.shown = names, row, {}

    def __getitem__(self, number):
        if number not in self.shown:
            entry = self.names.objects[number]
            storage = dict(entry["storage"])
            if storage["owner"] == "smart pointer":
                # The smart pointer that owns it now, as a move hands it on.
                held = in_force(entry["places"], self.row)
                if held["kind"] == "variable" and held["path"] and \
                        held["path"][-1].get("pointee") == "owns":
                    storage["owned_by"] = {**held, "path": held["path"][:-1]}
            if storage["owner"] == "container":
                # Named by what made it, it is in no container the record
                # can tell yet.
                storage["owned_by"] = holding_container(entry, self.row)
                storage["owner"] = storage["owned_by"] and "container"
            for field in ("owned_by", "range_of"):
                if storage.get(field) is not None:
                    storage[field] = self.names.place(storage[field], self.row)
            if storage["bound_to"]:
                storage["bound_to"] = self.names.joined(storage["bound_to"], self.row)
            self.shown[number] = {**entry, "name": self.names.of(number, self.row),
                                  "storage": storage}
        return self.shown[number]

    def __iter__(self):
        return iter(self.names.objects)

    def __len__(self):
        return len(self.names.objects)


def holding_container(entry, row):
    """The container that holds the element `entry` at `row`, as a move or
    swap of it, or of its whole, hands its storage on [container.reqmts];
    None where the place in force is in no container."""
    held = in_force(entry["places"], row)
    steps = [index for index, step in enumerate(held.get("path") or []) if "element" in step]
    if held["kind"] != "variable" or not steps:
        return None
    return {**{key: value for key, value in held.items() if key not in ("from", "nth")},
            "path": held["path"][:steps[-1]], "by_member": True}


class Facts:
    """What the rules read of one record: its objects by id as the row being
    explained shows them (`at`), the parts of each whole by its id, its
    exceptions by id, and its rows by number."""

    def __init__(self, record):
        self.names = Names(record)
        self.objects = Shown(self.names, 0)
        # Asked of a whole at its rows: looked up, never searched for among
        # every object of a run of thousands.
        self.parts = {}
        for entry in record["objects"]:
            if entry["whole"] is not None:
                self.parts.setdefault(entry["whole"], []).append(entry)
        self.exceptions = {entry["id"]: entry for entry in record["exceptions"]}
        self.rows = {row["row"]: row for row in record["rows"]}
        # The program's own sources, by path: what it declares.
        self.sources = record["sources"]

    def at(self, row):
        """Shows the objects as `row` does."""
        self.objects = Shown(self.names, row["row"])

    def same_statement(self, first, last):
        """Whether rows `first` to `last` are all of one statement's run."""
        rows = [self.rows[number] for number in range(first, last + 1) if number in self.rows]
        return len({(row["file"], row["line"], row["function"]) for row in rows}) == 1

    def left(self, whole):
        """The exception that left `whole`'s constructor, or None."""
        return next((exception for exception in self.exceptions.values()
                     if whole["id"] in exception["left"]), None)
