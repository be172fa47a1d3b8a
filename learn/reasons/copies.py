"""What a whole's copy or move constructor that the compiler defines does
to its parts: it copies or moves each base and member in turn, and a
container member's copies each of its elements."""
import re

# How a row's chain shows a copy or move constructor: `Box(const Box&)`,
# `Box(Box<int>&&)`; the class's name, and `&` or `&&`.
CONSTRUCTOR = re.compile(r"^(\w+)(?:<.*>)?\((?:const )?(\w+)(?:<.*>)? ?(&&?)\)$")
# How a row's chain shows an unnamed class's (closures.operation).
UNNAMED = {"the unnamed class's copy constructor": "copy",
           "the unnamed class's move constructor": "move"}


def implicit(chain, facts):
    """(the class, "copy" or "move") where the function that called the
    row's own is a copy or move constructor that the compiler defined, of a
    class whose copy and move constructors the program's sources do not
    declare; the class is None where it has no name, and so can declare
    none. Else None."""
    if len(chain) > 1 and chain[-2] in UNNAMED:
        return None, UNNAMED[chain[-2]]
    found = CONSTRUCTOR.match(chain[-2]) if len(chain) > 1 else None
    if found is None or found.group(1) != found.group(2):
        return None
    name = re.escape(found.group(1))
    qualified = r"(?:(?:const|volatile)\s+)*"
    declared = re.compile(rf"\b{name}\s*\(\s*{qualified}{name}\s*(?:<[^>]*>)?\s*"
                          rf"(?:(?:const|volatile)\s*)*&")
    if any(declared.search(text) for text in facts.sources.values()):
        return None
    return found.group(1), "move" if found.group(3) == "&&" else "copy"


def whole_defined(row, facts):
    """What a part's copy or move tells of the whole's constructor that runs
    it, where the compiler defined that constructor; or ""."""
    found = implicit(row["chain"], facts)
    if found is None:
        return ""
    name, kind = found
    declares = f"`{name}` declares" if name else "The unnamed class, which has no name, can declare"
    return (f" {declares} no copy or move constructor, so its {kind} constructor, which "
            f"runs here, is defined by the compiler: it performs a memberwise {kind} of the "
            "object's bases and members, in the order a constructor initialises them, each in "
            "the manner its type calls for [class.copy.ctor].")


def element_copied(row, entry, facts):
    """What the copy of a container member's element tells, where the
    compiler's copy or move constructor of the whole copies the container;
    or ""."""
    found = implicit(row["chain"], facts)
    if found is None or found[1] != "copy" or entry["storage"].get("owner") != "container" or \
            not row["running"].get("via"):
        return ""
    whose = f"of `{found[0]}`" if found[0] else "of the unnamed class"
    return (f" The copy constructor {whose}, which the compiler defines, initialises "
            f"each member in turn [class.copy.ctor], and so runs the constructor of the "
            f"container {entry['storage']['owned_by']} from the source's: a container's copy "
            "constructor builds a copy of each element of the one it is given, in storage of its "
            "own [container.requirements.general].")
