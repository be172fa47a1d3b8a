"""What the standard says of a heap object that a smart pointer owns, by
the kind of smart pointer the record saw owning it.

Each text is the core of a reason; rules.py chooses it and adds what holds
of any destruction (the unwinding that runs it, the rows it goes on to)."""


def shared_destroyed(_row, entry):
    return (f"Now {entry['name']} is destroyed. It has dynamic storage duration, and the "
            f"record saw the `std::shared_ptr` {entry['storage']['owned_by']} own it: several "
            "`std::shared_ptr`s may share the ownership of one object, and one that is "
            "destroyed, reset or assigned another destroys the object it owned only where no "
            "other still shares it [util.smartptr.shared.dest]. The record does not say which "
            "of them was the last.")


def shared_rule(storage):
    """(rule, core text of (row, entry)) of the destruction of an object a
    std::shared_ptr owns, as the storage `storage` says; else None."""
    if storage.get("owner") == "smart pointer" and storage.get("shared"):
        return "shared-owned-destroyed", shared_destroyed
    return None
