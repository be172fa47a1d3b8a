"""The arrays that array new-expressions make, as the builder tells them
from the facts: which statements call an array's operator new and delete
(the probe's "arrays" of a frame), and the addresses of the elements those
statements build one after another."""


class Arrays:
    """The arrays that array new-expressions made, each as its function,
    its first element's address, its elements' size and how many it has
    built, in the order made."""

    def __init__(self):
        self.made = []

    def track(self, entry, frame, caller, function):
        """An object that the statement of `caller`, a frame of `function`,
        builds or destroys itself, where that statement calls an array's
        new or delete: an element of the array, next after the last one it
        built."""
        arrays = caller.get("arrays", [])
        kind = frame["function"]["kind"]
        # A statement that makes a single object too may build either: say less.
        if kind == "constructor" and "new[]" in arrays and "new" not in arrays and \
                entry["_array"] is None:
            address, size = frame["this"]["address"], frame["this"]["size"]
            last = self.made[-1] if self.made else {}
            if last.get("function") != function or last["size"] != size or \
                    last["start"] + last["count"] * size != address:
                last = {"function": function, "start": address, "size": size, "count": 0,
                        "number": 1 + sum(1 for array in self.made
                                          if array["function"] == function)}
                self.made.append(last)
            entry["_array"] = (last, last["count"])
            last["count"] += 1
        elif kind == "destructor" and "delete[]" in arrays and "new[]" not in arrays:
            entry["_array_deleted"] = True

    def name(self, entry):
        """Names an element of an array that a new-expression made: its
        index, the array by where it was made, and whether `delete[]`
        destroys it. Returns whether it was one."""
        if entry["_array"] is None:
            return False
        array, index = entry["_array"]
        several = any(other is not array and other["function"] == array["function"]
                      for other in self.made)
        made = {"kind": "array", "function": array["function"],
                "number": array["number"] if several else None}
        entry["places"] = [{"kind": "array element", "index": index, "array": made}]
        entry["storage"] = {"kind": "heap", "function": None, "block": None, "bound_to": None,
                            "owned_by": made, "owner": "array"}
        if entry["_array_deleted"]:
            entry["storage"]["deleted"] = "delete[]"
        return True
