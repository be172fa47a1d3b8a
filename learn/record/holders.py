"""When each of an object's places comes in force, and what holds it before
the first: the variables seen holding objects, an object that what holds
it is seen to hold only later, and an object that a callee returns to its
caller's variable."""
import copy
import json
import re

from .naming import in_force, reserved
from .scopes import call_running, move_on_return


def indirect(place):
    """Whether a place only reaches the object, through a reference or a
    pointer, rather than holding it."""
    return place["storage"] == "reference" or any("pointee" in step for step in place["path"])


def date_places(entry, rows, stacks=None):
    """Gives each of `entry`'s places the row it is in force from: the row
    it was first seen at, the object's first sight for a place of no row of
    its own, and for the caller's variable that a callee returned it to,
    the first row at which the callee's call has returned (its rows'
    `stacks`, as scopes.call_running reads them)."""
    first = entry["_since"][0] if entry["_since"] else 0
    entry["places"] = [{"from": first, **place} if "from" not in place else place
                       for place in entry["places"]]
    for earlier, later in zip(entry["places"], entry["places"][1:]):
        # A smart pointer's object, only where the rows show the call that
        # returned it: what else hands it on may be anywhere.
        if returned(earlier, later) and (not indirect(earlier) or call_running(
                stacks or {}, earlier["from"], earlier["function"], later["function"])):
            move_on_return([earlier, later], rows, stacks)


def before_held(entry, rows, counts, objects):
    """An object that a pointer or a smart pointer is first seen to hold
    only after the row that makes it (a `std::make_unique`'s, before the
    smart pointer it returns is put in a vector), or a container of a
    variable that the statement that made it does not name (a container
    that a move or swap of it or its whole hands on), is not yet theirs
    before: it is named by what makes
    it, the function of the standard library the program called, or else
    only as a heap object. One made by the declaration of the variable that
    holds it next is named by that variable from the start, and so is an
    element whose index then is the one it is seen at, or that its
    container's only element then was."""
    construction = entry["construction"]
    first = entry["places"][0]
    if construction is None or construction["first"] is None or first["kind"] != "variable" or \
            first.get("from", 0) <= construction["first"]:
        return
    made = next(row for row in rows if row["row"] == construction["first"])
    # A range-for's range is bound once its initializer has returned: an
    # element built in a function that the initializer calls is not yet its.
    later_range = first.get("range") and made["function"] != first["function"]
    alone = alone_in(entry, first, objects)
    if alone and not later_range and names(made, first):
        # Built into a container that held no other: its first element.
        if first_element(first["path"]) == first["path"]:
            first["from"] = construction["first"]
        else:
            entry["places"].insert(0, {**first, "from": construction["first"],
                                       "path": first_element(first["path"])})
        return
    if not any("pointee" in step for step in first["path"]) and not (
            in_container(first) and (later_range or not names(made, first) or alone is False)):
        return
    if made["function"] == first["function"] and any(
            (place["function"], place["call"], place["variable"], place["declared"]) ==
            (first["function"], first["call"], first["variable"], made["line"])
            for place in entry["_places"]):
        # Made by the declaration of the variable that then holds it, for it.
        return
    via = made["running"].get("via") if made["running"] is not None else None
    key = ("library", via, entry["type"]) if via else ("heap", entry["type"])
    counts[key] = counts.get(key, 0) + 1
    maker = {"kind": "library", "function": via} if via else {"kind": "counted", "label": "heap"}
    entry["places"].insert(0, {"from": construction["first"], **maker, "number": counts[key]})


def names(row, place):
    """Whether the statement of `row`, in the function of the variable place
    `place`, names its variable: a container that an element is seen in only
    after the row that built it is the one the statement built it into,
    unless a move or swap of the container handed the storage on between,
    and then the statement names another."""
    return row["function"] == place["function"] and place["variable"] is not None and \
        re.search(rf"\b{re.escape(place['variable'])}\b", row["statement"] or "") is not None


def called_through(entry, rows):
    """Gives the place of an object that a function of the standard library
    makes in its own frame the function the program called to get there,
    as the rows that work on the object say it (`std::sort`, where the
    library's own helper made it). A local of a library's frame lives only
    within the call the program made, so a row that copies or moves from it
    tells that call too, where it writes nothing of its own."""
    if entry["places"][0]["kind"] != "library":
        return
    via = next((row["running"]["via"] for row in rows
                if entry["id"] in (row["object"], row.get("moved_from")) and
                row["running"] is not None and row["running"].get("via")), None)
    if via is None:
        return
    place = entry["places"][0]
    place["via"] = via
    if reserved(place["function"]) and not reserved(via):
        # Made by a function that the library calls inside itself, by a name
        # the learner never wrote: the record keeps the one the program
        # called, within which it was made.
        place.update(function=via, within=True)
        if entry["storage"]["kind"] == "library":
            entry["storage"].update(function=via, within=True)


def library_parts(objects):
    """A part's storage is its whole's: once a whole made within a library's
    function is named by the function the program called, so are its parts."""
    by_id = {entry["id"]: entry for entry in objects}
    for entry in objects:
        whole = by_id.get(entry["whole"])
        while whole is not None and by_id.get(whole["whole"]) is not None:
            whole = by_id[whole["whole"]]
        if whole is not None and entry["storage"]["kind"] == whole["storage"]["kind"] == "library":
            entry["storage"] = dict(whole["storage"])


def returned(earlier, later):
    """Whether an object held by the variable place `earlier` is held by
    `later`, of another function, as what the first returned to it: no
    pointer or reference hands it on, but a smart pointer of the callee's
    own may, as `return held;` moves what it owns into the caller's."""
    if not (earlier["kind"] == later["kind"] == "variable" and
            earlier["function"] != later["function"]):
        return False
    pointees = [[step["pointee"] for step in place["path"] if "pointee" in step]
                for place in (earlier, later)]
    return pointees == [[], []] or pointees == [["owns"], ["owns"]] and \
        earlier["storage"] in ("automatic", "parameter")


def follow_moved_holders(entry, wholes, by_id):
    """What a smart pointer member of a whole owns is owned by that member of
    the whole it is moved into, where the whole's move wrote nothing, as its
    implicitly-defined move constructor moves each member [class.copy.ctor]
    and a `std::unique_ptr`'s move constructor takes the ownership over
    [unique.ptr.single.ctor]; so are the elements of a container member,
    since a container's move constructor takes its elements' storage over
    [container.reqmts]. The record sees the new holder only later, when a
    row works on what it holds (or never: a map's `erase` unlinks the
    element before destroying it), and the moved-from whole may die before.
    `wholes` are `variables_of` the record's objects."""
    index = 0
    while index < len(entry["places"]):
        place = entry["places"][index]
        index += 1
        held = holder_of(place, wholes)
        if held is None:
            continue
        holder, rest = held
        move = next((move for move in holder["moves"] if move["kind"] == "move" and
                     move.get("between") and move["last"] + 1 >= place["from"]), None)
        if move is None or (len(entry["places"]) > index and
                            entry["places"][index]["from"] <= move["last"] + 1):
            continue
        into = in_force(by_id[move["into"]]["places"], move["last"] + 1)
        if into["kind"] != "variable":
            continue
        moved = {**{key: value for key, value in into.items() if key not in ("from", "nth")},
                 "from": move["last"] + 1, "path": into["path"] + rest}
        later = entry["places"][index:index + 1]
        if later and {**later[0], "from": moved["from"]} == moved:
            later[0]["from"] = moved["from"]
        else:
            entry["places"].insert(index, moved)


def variables_of(objects):
    """{(variable, function, call, storage): the objects of a place of that
    variable}."""
    found = {}
    for entry in objects:
        for place in entry["places"]:
            if place["kind"] == "variable":
                key = (place["variable"], place["function"], place["call"], place["storage"])
                if entry not in found.setdefault(key, []):
                    found[key].append(entry)
    return found


def holder_of(place, wholes):
    """(the whole, the member steps from it) of an object of the program's
    own classes through whose smart pointer member the variable place
    `place` owns, or in whose container member it is an element, in force
    from the row `place` is; None where it is none."""
    if place["kind"] != "variable" or len(place["path"]) < 2 or \
            not (place["path"][-1].get("pointee") == "owns" or "element" in place["path"][-1]) or \
            "member" not in place["path"][-2]:
        return None
    found = []
    for other in wholes.get((place["variable"], place["function"], place["call"],
                             place["storage"]), []):
        own = in_force(other["places"], place["from"])
        if own["kind"] != "variable" or own["variable"] != place["variable"]:
            continue
        length = len(own["path"])
        rest = place["path"][length:]
        if place["path"][:length] == own["path"] and len(rest) > 1 and \
                all("member" in step for step in rest[:-1]):
            found.append((length, other["id"], other, rest))
    # The innermost whole, as a member's own smart pointer member is its.
    if not found:
        return None
    _, _, whole, rest = max(found, key=lambda each: each[:2])
    return whole, rest


def held_by(entry, first, mark):
    """(storage kind, owner, owned_by) of an object that the variable place
    `first` holds: in a container, a closure, a standard object or a
    buffer, or the variable's own."""
    kind = first["storage"] if first["storage"] in ("static", "thread", "parameter") \
        else "automatic"
    owner = owned_by = None
    path = first["path"]
    values = [index for index, step in enumerate(path) if "value" in step or "within" in step]
    element = max((index for index, step in enumerate(path) if "element" in step), default=None)
    if values and (element is None or values[-1] > element and any(
            "member" in step or "pair" in step for step in path[element + 1:values[-1]])):
        # In a standard object's own storage, as an optional's value is:
        # that object, not the block or a container, ends its life; a
        # member's, not its whole, and a container's element's member's.
        # (An element that is itself a variant is the container's.)
        kind = "heap" if entry["_region"] == "heap" else kind
        owner, owned_by = "standard object", mark({**first, "path": path[:values[-1]]})
    elif any("element" in step for step in first["path"]) and entry["_region"] == "heap":
        # A container's element lives in the storage the container
        # allocated, and the container destroys it.
        # The nearest container: in a vector of vectors, the inner.
        container = max(index for index, step in enumerate(first["path"])
                        if "element" in step)
        kind, owner, owned_by = "heap", "container", \
            mark({**first, "path": first["path"][:container]}, by_member=True)
    elif any("element" in step or "pair" in step for step in first["path"]):
        # An element of a tuple, or a pair's member, is a subobject of
        # it, which its destructor destroys, not an object of the block.
        nearest = max(index for index, step in enumerate(first["path"])
                      if "element" in step or "pair" in step)
        owner, owned_by = "standard object", \
            mark({**first, "path": first["path"][:nearest]})
    elif any(step.get("member", "").startswith("__") for step in first["path"]):
        # g++'s name of a lambda's capture: a member of the closure.
        owner, owned_by = "closure", mark({**first, "path": first["path"][:-1]})
    if any("buffer" in step for step in first["path"]):
        # Made by a placement new-expression in an array's storage:
        # the array's block does not end its life, a destructor call does.
        kind, owner, owned_by = "placed", "buffer", mark({**first, "path": []})
    return kind, owner, owned_by


def calls_places(entry, places, context):
    """The first of `places` of each call that holds `entry`, each from the
    row it was first seen at, and each later one of a container's elements:
    a move or swap of the container, or of its whole, hands its storage on
    [container.reqmts]."""
    calls, kept = {}, []
    for place in places:
        last = calls.get((place["function"], place["call"]))
        if last is None or place != last and in_container(place) and in_container(last):
            calls[(place["function"], place["call"])] = place
            kept.append(place)
    return sorted(({"from": entry["_since"][entry["_places"].index(place)],
                    **context.mark(place)} for place in kept), key=lambda place: place["from"])


def map_slot(place):
    """(the map that holds a place's element, which one it is), or None for a
    place in no map: a map's elements are pairs in nodes. An element named
    by its key keeps its name whatever the map gains, and needs no index."""
    steps = place.get("path") or []
    last = next((index for index in reversed(range(len(steps))) if "element" in steps[index]),
                None)
    if place["kind"] != "variable" or last is None or "pair" not in steps[last] or \
            "key" in steps[last]:
        return None
    holder = {key: value for key, value in place.items() if key not in ("from", "path")}
    return json.dumps([holder, steps[:last]], sort_keys=True), steps[last]["element"]


def shift_on_insert(objects, rows, counts):
    """A map's element linked in among the others comes before every one
    that sorts after it: from the row it is first seen at its index, each
    element at that index or after is one further on, where the record
    does not see it again there ([associative.reqmts]: the elements are in
    their keys' order). A map builds its element in a node of its own and
    links the node in after: while it is built, the index it comes to is
    still another's, and it is named by the function that makes it."""
    arrivals = []
    for entry in objects:
        seen = set()
        for place in entry["places"]:
            found = map_slot(place)
            if found is not None and found[0] not in seen:
                seen.add(found[0])
                arrivals.append((place["from"], entry["id"], found))
    by_id = {entry["id"]: entry for entry in objects}
    for row, number, (holder, index) in sorted(arrivals):
        shifted = [other for other in objects if other["id"] != number and
                   shifts(other, row, holder, index)]
        for other in shifted:
            place = in_force(other["places"], row)
            later = copy.deepcopy(place)
            later["from"] = row
            next(step for step in reversed(later["path"]) if "element" in step)["element"] += 1
            other["places"].insert(other["places"].index(place) + 1, later)
        entry = by_id[number]
        made = (entry["construction"] or {}).get("first")
        if shifted and made is not None and made < row and entry["places"][0]["from"] == row:
            made_row = next(line for line in rows if line["row"] == made)
            via = (made_row["running"] or {}).get("via")
            if via is not None:
                key = ("library", via, entry["type"])
                counts[key] = counts.get(key, 0) + 1
                entry["places"].insert(0, {"from": made, "kind": "library", "function": via,
                                           "number": counts[key]})


def shifts(other, row, holder, index):
    """Whether `other` is an element of the map `holder` alive at `row`, at
    `index` or after, and not seen there at that row itself."""
    if other["born"] is None or other["born"] > row or \
            other["died"] is not None and other["died"] < row:
        return False
    place = in_force(other["places"], row)
    found = map_slot(place)
    return found is not None and found[0] == holder and found[1] >= index and \
        place["from"] < row


def in_container(place):
    return any("element" in step for step in place["path"])


def alone_in(entry, first, objects):
    """For an element first seen in its container the row after the one
    that built it, whether the container held no other element then; None
    where its index then is the one it is seen at. A deque's
    `emplace_front` moves every other element up one, a set's or a list's
    new node may go in among the others, and a list's `splice` brings in
    elements seen there only later: any object alive then that is ever
    seen in the container may have been in it. A vector's element is seen
    in its storage (the probe gives its address) while it is built, and a
    map's is named by its key, which does not change."""
    steps = [[step for step in place["path"] if "element" in step][-1]
             for place in entry["_places"] if in_container(place)]
    if not steps or any("storage" in step or "key" in step for step in steps):
        return None
    built, container = entry["construction"]["first"], slot_of(first)[0]
    return not any(other is not entry and alive_at(other, built) and
                   any(slot_of(place)[0] == container for place in other["_places"])
                   for other in objects)


def alive_at(entry, row):
    """Whether an object may be alive at `row`: built by then, and not
    destroyed before."""
    construction, destruction = entry["construction"], entry["destruction"]
    if construction is None or construction["first"] is None or construction["first"] > row:
        return False
    return destruction is None or destruction["first"] is None or destruction["first"] >= row


def first_element(path):
    """The path to the first element of the container that `path` reaches
    an element of."""
    last = max(index for index, step in enumerate(path) if "element" in step)
    return path[:last] + [{**path[last], "element": 0}] + path[last + 1:]


def slot_of(place):
    """(the container that a variable place is in, the element's index
    there), or (None, None) for a place in no container."""
    if place.get("kind", "variable") != "variable" or not in_container(place):
        return None, None
    last = max(index for index, step in enumerate(place["path"]) if "element" in step)
    return (place["variable"], place["function"], place.get("call", 1), place["storage"],
            repr(place["path"][:last])), place["path"][last]["element"]


def hand_on_targets(objects):
    """A std::function holds one target at a time: from the row another
    object is first seen as its target, the one it held before has left it,
    and that one's next place (the std::function that a swap or a move
    handed it to, [func.wrap.func]) is in force from that row, not only
    from the later row the record sees it there."""
    held = {}
    for entry in objects:
        for index, place in enumerate(entry["places"]):
            if place["kind"] == "variable" and place["path"][-1:] == [{"pointee": "target"}]:
                key = (place["variable"], place["function"], place["call"], place["storage"])
                held.setdefault(key, []).append((place["from"], entry, index))
    for targets in held.values():
        for start, entry, index in targets:
            later = entry["places"][index + 1:index + 2]
            taken = [other_start for other_start, other, _ in targets
                     if other is not entry and start < other_start]
            if later and taken and min(taken) < later[0]["from"]:
                later[0]["from"] = min(taken)
