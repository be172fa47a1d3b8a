"""A container's storages told apart by their lives, not only by their
addresses. The probe reads the address of the storage each element is in;
a vector that grows twice may get back, for its third storage, the block
its first one freed, and a variable of a function called twice at one depth
is a new container each time, though its place reads the same.

So each storage becomes (address, life, generation):

- a new life of an address begins with an element built there after every
  element of its life before has died;
- a new generation of the container begins with a storage whose first
  element is built after every element of the storages before has died, as
  in a new call, or after `clear` and `shrink_to_fit`; the names number the
  storages of one generation only.

Worked example, a vector growing from one element to two, then to three,
in one call, and then the same function's vector in a later call:

    row 0   element 0 built at A       (A, 1, 1)   1st storage
    row 1   element 1 built at B       (B, 1, 1)   2nd storage
    row 2   element 0 moved A -> B,  row 3: the one at A destroyed
    row 5   element 2 built at A       (A, 2, 1)   3rd storage: A's 2nd life
    row 9   the last element dies, and the call returns
    row 12  element 0 built at A       (A, 3, 2)   a storage of its own

Where one generation has a single storage, its elements need no number."""
from .naming import Context

# The row after every row: an object never seen destroyed lives on.
NEVER = float("inf")


def split_reused(objects):
    """Marks, in each object's `_places`, an element's storage by its life
    and its container's generation as well as by its address."""
    held = {}  # container: {address: [(object, index of its place, index of the step)]}
    for entry in objects:
        for number, place in enumerate(entry["_places"]):
            for index, step in enumerate(place["path"]):
                if "storage" in step:
                    at = held.setdefault(Context.container(place, index), {})
                    at.setdefault(step["storage"], []).append((entry, number, index))
    marks = []
    for addresses in held.values():
        storages = {}  # (address, life): [object]
        for address, uses in addresses.items():
            by_id = {entry["id"]: entry for entry, _, _ in uses}
            for number, life in spans(by_id.values()).items():
                storages.setdefault((address, life), []).append(by_id[number])
        generation = generations(storages)
        for address, uses in addresses.items():
            lives = spans(entry for entry, _, _ in uses)
            marks += [(entry, number, index,
                       (address, lives[entry["id"]], generation[address, lives[entry["id"]]]))
                      for entry, number, index in uses]
    for entry, number, index, storage in marks:
        place = entry["_places"][number]
        path = list(place["path"])
        path[index] = {**path[index], "storage": storage}
        entry["_places"][number] = {**place, "path": path}


def spans(entries):
    """{id: the number of the span of time each object belongs to}: a span
    is a run of overlapping lives, and a new one begins with an object built
    after every object of the span before has died."""
    numbers, span, ends = {}, 0, -1
    for entry in sorted({entry["id"]: entry for entry in entries}.values(), key=born):
        if born(entry) > ends:
            span += 1
            ends = -1
        numbers[entry["id"]] = span
        ends = max(ends, died(entry))
    return numbers


def generations(storages):
    """{storage: the number of its container's generation}: storages whose
    elements' lives overlap, one after another, are one generation's."""
    numbers, generation, ends = {}, 0, -1
    for storage in sorted(storages, key=lambda storage: min(map(born, storages[storage]))):
        if min(map(born, storages[storage])) > ends:
            generation += 1
            ends = -1
        numbers[storage] = generation
        ends = max([ends, *map(died, storages[storage])])
    return numbers


def born(entry):
    """The row its construction begins at, or, where its constructor wrote
    nothing, the row after the last before it completed."""
    construction = entry["construction"]
    if construction and construction["first"] is not None:
        return construction["first"]
    if entry["_completed"] is not None:
        return entry["_completed"] + 1
    return min(entry["_since"], default=0)


def died(entry):
    """The row its destruction ends at, or, where its destructor wrote
    nothing, the first row after it."""
    destruction = entry["destruction"]
    if destruction and destruction["last"] is not None:
        return destruction["last"]
    return NEVER if entry["_destroyed"] is None else entry["_destroyed"]
