"""A container's storages told apart by their lives, not only by their
addresses: a vector that grows twice may get back, for its third storage,
the block its first one freed. Each storage an element is seen in is the
address the probe read, made one more step distinct wherever an address
already held elements that had all died before the next was built there.

Worked example, one vector growing from one element to two, then to three:

    row 0  element 0 built at A          A: [0 ]          A, 1st life
    row 1  element 1 built at B          B: [ 1]          B, 1st life
    row 2  element 0 moved A -> B        B: [01]
    row 3  element 0 at A destroyed      A: []   (A freed)
    row 5  element 2 built at A again    A: [  2]         A, 2nd life
           (elements 0 and 1 are moved there next)

At row 5 every element that A held before has died, so what is built at A
from then on is in another storage than the one of rows 0 to 3."""
from .naming import Context

# The row after every row: an object never seen destroyed lives on.
NEVER = float("inf")


def split_reused(objects):
    """Marks, in each object's `_places`, an element's storage by the life
    of its address as well (a pair of the address and its life's number,
    from 1), where the address held an earlier life: the names then number
    the storages as the program allocated them."""
    held = {}  # (container, address): [(object, index of its place, index of the step)]
    for entry in objects:
        for number, place in enumerate(entry["_places"]):
            for index, step in enumerate(place["path"]):
                if "storage" in step:
                    key = (Context.container(place, index), step["storage"])
                    held.setdefault(key, []).append((entry, number, index))
    for (_, address), uses in held.items():
        lives = lives_at(dict.fromkeys(entry["id"] for entry, _, _ in uses),
                         {entry["id"]: entry for entry, _, _ in uses})
        for entry, number, index in uses:
            if lives[entry["id"]] > 1:
                place = entry["_places"][number]
                path = list(place["path"])
                path[index] = {**path[index], "storage": (address, lives[entry["id"]])}
                entry["_places"][number] = {**place, "path": path}


def lives_at(ids, by_id):
    """{id: the number of the life of one address that each of the objects
    seen there belongs to}: a new life begins with an object built after
    every object of the life before has died."""
    lives, life, ends = {}, 0, -1
    for number in sorted(ids, key=lambda number: born(by_id[number])):
        if born(by_id[number]) > ends:
            life += 1
            ends = -1
        lives[number] = life
        ends = max(ends, died(by_id[number]))
    return lives


def born(entry):
    construction = entry["construction"]
    if construction and construction["first"] is not None:
        return construction["first"]
    return min(entry["_since"], default=0)


def died(entry):
    destruction = entry["destruction"]
    return NEVER if not destruction or destruction["last"] is None else destruction["last"]
