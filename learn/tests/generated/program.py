"""Small C++ programs of the kinds a learner writes, made from a seed: the
same seed and features give the same program, byte for byte.

A program is a few classes of the learner's own, whose special member
functions each write one line naming the class and the operation (or write
nothing), combined with the features asked for. Every program is well
defined: nothing is used after its lifetime, no null pointer or empty
optional is read, everything made by `new` is deleted, and every exception
thrown is caught. Beside its source, a program says which operation writes
each line it can write, so that the checks need no answer written by hand.
"""
import dataclasses
import random

# feature: what it adds to a program
FEATURES = {
    "silent": "constructors and assignments that write nothing",
    "silent-destructor": "destructors that write nothing",
    "unnamed-source": "copies, moves and assignments whose parameter has no name",
    "parts": "bases, members and members of members",
    "vector": "std::vector, growing by push_back and emplace_back",
    "array": "std::array of the learner's class",
    "optional": "std::optional, emplaced, assigned and reset",
    "unique-ptr": "std::unique_ptr, made, moved and reset",
    "new-delete": "a raw new and its delete",
    "array-new": "new[] and delete[]",
    "by-value": "parameters by value, from a variable, a temporary and a move",
    "by-reference": "parameters by reference, to a variable and to a temporary",
    "returns": "returns by value: of a temporary, and of one of two locals (no NRVO)",
    "nrvo": "returns by value of a named local, which the return value optimisation elides",
    "assignment": "copy and move assignment",
    "bound-temporary": "a temporary that a const reference holds",
    "exceptions": "a constructor that throws, a function that throws, and their handlers",
    "recursion": "a recursive function with a local in each call",
    "blocks": "inner blocks",
    "loops": "for loops whose body makes objects",
    "statics": "a global object, built before main and destroyed after it",
    "virtual-base": "virtual bases",
    "swap": "std::swap of two objects, through a local of the library's",
    "range-for": "range-for loops over a vector, by value and by reference",
    "thrown-object": "an object of the learner's class thrown and caught, by reference or value",
    "lambda": "a lambda that holds a copy of an object",
    "placement-new": "an object made by placement new in a buffer, and its destructor called",
    "structured-binding": "a structured binding of a std::pair of the learner's objects",
    "delegating": "a constructor that delegates to the default one, and throws (with exceptions)",
    "variant": "std::variant of two of the learner's classes, assigned and emplaced",
    "local-static": "a static local of a function called twice, built by the first call",
    "trivial-destructor": "a class whose destructor is trivial, whose constructor writes",
    "member-containers": "a class whose members are a std::vector, std::map, std::optional and "
                         "std::variant of the learner's classes, filled, copied and moved whole",
    "swap-wholes": "std::swap of two objects whose container members hold the learner's objects",
    "variant-copy": "std::variant copy-assigned from one that holds the other alternative",
    "function-target": "std::function holding an object of the learner's class, copied and "
                       "assigned",
    "unnamed-class": "a variable of an unnamed class whose member is of the learner's class",
    "shared-ptr": "std::shared_ptr, one object shared by two owners",
    "recursive-vector": "a recursive function with a vector local in each call",
}

# Features whose records still break an invariant: left out unless asked
# for, by name or with --all-features. Each names the invariant it breaks.
HELD_BACK: dict[str, str] = {
    "function-target": "two objects alive at one row never share a name (seed 1145: a target "
                       "whose move constructor writes nothing, moved into the temporary "
                       "std::function of `call8 = Engine();`, is named as call8's target on the "
                       "row before the swap, beside the old one)",
    "swap-wholes": "an object that its whole's destruction destroys is named as within that "
                   "whole (a member's value in std::swap's local named as that function's "
                   "own)",
    "unnamed-class": "a part ends by its whole's destructor, since no program deletes through "
                     "a base (a member of an unnamed class is said to die with no destructor "
                     "of its whole before it)",
}

DEFAULT_FEATURES = tuple(name for name in FEATURES if name not in HELD_BACK)

CLASS_NAMES = ("Wheel", "Engine", "Seat", "Door", "Lamp", "Gear", "Note", "Page")
# A class whose members are containers of the others; it writes its
# destructor's line, or nothing, as an aggregate of implicit functions.
HOLDER = "Shelf"
# A class with no destructor of its own, nor a part that has one: nothing
# runs to end its objects.
TRIVIAL = "Mark"
# operation: (the kind of function that writes its line, how it is declared)
OPERATIONS = ("default", "copy", "move", "copy-assign", "move-assign", "destroy")
# The function call operator of a class, as std::function calls its target.
CALL = "call"
RISKY_OPERATION = "from-int"
KIND_OF = {"default": "constructor", "copy": "constructor", "move": "constructor",
           RISKY_OPERATION: "constructor", "copy-assign": "assignment",
           "move-assign": "assignment", "destroy": "destructor"}
MAX_DEPTH = 2


@dataclasses.dataclass(frozen=True)
class Line:
    """What writes one line of a program's output: the operation of class
    `cls`, or None and None for a line of a function or statement."""
    cls: str | None
    operation: str | None

    @property
    def kind(self):
        return KIND_OF.get(self.operation)


@dataclasses.dataclass
class Program:
    seed: int
    features: tuple
    source: str
    lines: dict  # text of a line: Line
    # the statements of main that make an unnamed object of the form C() that
    # dies in them: as a temporary or, by value, as the parameter it makes
    temporaries: frozenset = frozenset()
    # {name of a reference that the program binds to a temporary: its class}
    bound: dict = dataclasses.field(default_factory=dict)


@dataclasses.dataclass
class Cls:
    name: str
    base: str | None
    members: list  # [(name, class name)]
    writes: set  # the operations that write a line
    noexcept_move: bool
    risky: bool = False
    virtual: bool = False


@dataclasses.dataclass
class Variable:
    name: str
    cls: str
    shape: str  # "object", "vector", "array", "optional", "unique", "pointer"
    state: bool = True  # an optional engaged, a unique_ptr owning


def line_text(cls, operation):
    return f"{cls} {operation}"


class Writer:
    """The program's text as it is made, and the lines it can write."""

    def __init__(self):
        self.text = []
        self.lines = {}

    def emit(self, depth, code):
        self.text.append("  " * depth + code)

    def says(self, depth, text, line=Line(None, None)):
        """A statement that writes `text` as a line of its own."""
        self.lines[text] = line
        self.emit(depth, f'std::cout << "\\n{text}";')


def silenced_by(operation):
    """The feature that lets `operation` write nothing."""
    return "silent-destructor" if operation == "destroy" else "silent"


def make_classes(rng, features):
    """The program's classes, each made only of those before it."""
    names = list(CLASS_NAMES)
    rng.shuffle(names)
    classes = []
    for index in range(rng.randint(2, 4)):
        earlier = [cls.name for cls in classes]
        base, members = None, []
        if "parts" in features and earlier:
            if rng.random() < 0.5:
                base = rng.choice(earlier)
            for number in range(rng.randint(0, 2)):
                members.append((f"part{number}", rng.choice(earlier)))
        writes = {operation for operation in OPERATIONS
                  if rng.random() < 0.8 or silenced_by(operation) not in features}
        classes.append(Cls(names[index], base, members, writes, rng.random() < 0.7))
        if base and "virtual-base" in features:
            classes[-1].virtual = rng.random() < 0.6
    if "exceptions" in features:
        rng.choice(classes).risky = True
    return classes


def source_part(whole, part):
    """How `other` reaches `part` of `whole`: the base as a whole, a member
    by its name."""
    return "" if part == whole.base else f".{part}"


def assigned_part(whole, part):
    """`part` of `*this` as the left of an assignment."""
    return f"static_cast<{part}&>(*this)" if part == whole.base else part


def class_text(cls, features, lines):
    """The definition of `cls`; the lines it writes go into `lines`."""
    writer = Writer()
    parts = ([cls.base] if cls.base else []) + [name for name, _ in cls.members]
    base = f" : {'virtual ' if cls.virtual else ''}{cls.base}" if cls.base else ""
    writer.emit(0, f"struct {cls.name}{base} {{")

    def body(operation, signature, inits=(), then=""):
        init = f" : {', '.join(inits)}" if inits else ""
        said = ""
        if operation in cls.writes:
            text = line_text(cls.name, operation)
            writer.lines[text] = Line(cls.name, operation)
            said = f' std::cout << "\\n{text}";'
        returns = " return *this;" if "operator=" in signature else ""
        writer.emit(1, f"{signature}{init} {{{then}{said}{returns} }}")

    move = " noexcept" if cls.noexcept_move else ""
    other = "" if "unnamed-source" in features and not parts else " other"
    body("default", f"{cls.name}()")
    body("copy", f"{cls.name}(const {cls.name}&{other})",
         [f"{part}(other{source_part(cls, part)})" for part in parts])
    body("move", f"{cls.name}({cls.name}&&{other}){move}",
         [f"{part}(std::move(other{source_part(cls, part)}))" for part in parts])
    body("copy-assign", f"{cls.name}& operator=(const {cls.name}&{other})",
         then="".join(f" {assigned_part(cls, part)} = other{source_part(cls, part)};"
                      for part in parts))
    body("move-assign", f"{cls.name}& operator=({cls.name}&&{other}){move}",
         then="".join(f" {assigned_part(cls, part)} = "
                      f"std::move(other{source_part(cls, part)});" for part in parts))
    if cls.risky:
        text = line_text(cls.name, RISKY_OPERATION)
        writer.lines[text] = Line(cls.name, RISKY_OPERATION)
        # Delegating, the object is whole before the body throws, and its
        # destructor runs.
        target = f" : {cls.name}()" if "delegating" in features else ""
        writer.emit(1, f"explicit {cls.name}(int n){target} {{ std::cout << \"\\n{text}\"; "
                    "if (n < 0) throw std::runtime_error(\"negative\"); }")
    body("destroy", f"~{cls.name}()")
    if "function-target" in features:
        text = line_text(cls.name, CALL)
        writer.lines[text] = Line(cls.name, CALL)
        writer.emit(1, f'void operator()() const {{ std::cout << "\\n{text}"; }}')
    for name, kind in cls.members:
        writer.emit(1, f"{kind} {name};")
    writer.emit(0, "};")
    lines.update(writer.lines)
    return "\n".join(writer.text)


@dataclasses.dataclass
class Holder:
    """The class HOLDER: its members, each {name: (shape, [class names])},
    and whether its destructor writes a line (with every other special
    member function defaulted) or it declares none, an aggregate."""
    members: dict
    writes: bool


def make_holder(rng, classes):
    names = [cls.name for cls in classes]
    shapes = {"items": ("vector", [rng.choice(names)]), "keyed": ("map", [rng.choice(names)]),
              "spare": ("optional", [rng.choice(names)]),
              "either": ("variant", rng.sample(names, 2))}
    chosen = rng.sample(sorted(shapes), rng.randint(1, len(shapes)))
    return Holder({name: shapes[name] for name in sorted(chosen)}, rng.random() < 0.5)


def member_type(shape, kinds):
    return {"vector": "std::vector<{}>", "map": "std::map<int, {}>",
            "optional": "std::optional<{}>", "variant": "std::variant<{}, {}>"}[shape].format(
                *kinds)


def holder_text(holder, lines):
    """The definition of HOLDER; the line it writes goes into `lines`."""
    text = [f"struct {HOLDER} {{"]
    text += [f"  {member_type(*holder.members[name])} {name};" for name in holder.members]
    if holder.writes:
        said = line_text(HOLDER, "destroy")
        lines[said] = Line(HOLDER, "destroy")
        # Declaring the destructor takes away the implicit moves: each is
        # defaulted again.
        text += [f"  {HOLDER}() = default;", f"  {HOLDER}(const {HOLDER}&) = default;",
                 f"  {HOLDER}({HOLDER}&&) = default;",
                 f"  {HOLDER}& operator=(const {HOLDER}&) = default;",
                 f"  {HOLDER}& operator=({HOLDER}&&) = default;",
                 f'  ~{HOLDER}() {{ std::cout << "\\n{said}"; }}']
    return "\n".join(text + ["};"])


class Helpers:
    """The functions that main's statements call, each defined once, in
    order of first use."""

    def __init__(self, lines):
        self.lines = lines
        self.texts = {}

    def helper(self, name, text):
        """Calls of `name` need its definition, made once."""
        if name not in self.texts:
            self.texts[name] = text
        return name

    def helper_says(self, name, signature, lines):
        """A function whose body is `lines`, after a line that says its name."""
        self.lines[name] = Line(None, None)
        body = "\n".join(f"  {line}" for line in lines)
        return self.helper(name, f"{signature} {{\n  std::cout << \"\\n{name}\";\n{body}\n}}")

    def take(self, cls):
        return self.helper_says(f"take{cls}", f"void take{cls}({cls} value)", ["(void)value;"])

    def look(self, cls):
        return self.helper_says(f"look{cls}", f"void look{cls}(const {cls}& seen)",
                                ["(void)seen;"])

    def make_named(self, cls):
        return self.helper_says(f"make{cls}", f"{cls} make{cls}()",
                                [f"{cls} made;", "return made;"])

    def make_unnamed(self, cls):
        return self.helper_says(f"fresh{cls}", f"{cls} fresh{cls}()", [f"return {cls}();"])

    def make_either(self, cls):
        return self.helper_says(f"either{cls}", f"{cls} either{cls}(bool left)",
                                [f"{cls} one;", f"{cls} two;", "if (left) return one;",
                                 "return two;"])

    def recurse(self, cls):
        name = f"countdown{cls}"
        self.lines.update({f"{name} {level}": Line(None, None) for level in range(3)})
        return self.helper(name, f"void {name}(int level) {{\n  {cls} here;\n"
                           f"  std::cout << \"\\n{name} \" << level;\n"
                           f"  if (level > 0) {name}(level - 1);\n}}")

    def gather(self, cls):
        name = f"gather{cls}"
        self.lines.update({f"{name} {level}": Line(None, None) for level in range(3)})
        return self.helper(name, f"void {name}(int level) {{\n  std::vector<{cls}> here(1);\n"
                           "  here.emplace_back();\n"
                           f"  std::cout << \"\\n{name} \" << level;\n"
                           f"  if (level > 0) {name}(level - 1);\n}}")

    def keep(self, cls):
        return self.helper_says(f"keep{cls}", f"void keep{cls}()",
                                [f"static {cls} kept;", "(void)kept;"])

    def fail(self, cls):
        return self.helper_says(f"fail{cls}", f"void fail{cls}()",
                                [f"{cls} guard;", "throw std::runtime_error(\"failed\");"])


class Generator:
    """One program: its classes first, then the functions its statements
    call, then main."""

    def __init__(self, seed, features):
        self.rng = random.Random(seed)
        self.features = set(features)
        self.classes = []
        self.main = Writer()
        self.counter = 0
        self.lines = {}
        self.calls = Helpers(self.lines)
        self.temporaries = set()
        self.holder = None
        self.bound = {}

    # -- statements ----------------------------------------------------------

    def fresh_name(self, stem):
        self.counter += 1
        return f"{stem.lower()}{self.counter}"

    def statement(self, depth, scope):
        """One statement (or a few that belong together) at `depth`, which may
        declare variables into `scope`, the variables visible there."""
        makers = [self._declare, self._declare]
        objects = [v for v in scope if v.shape == "object"]
        if "returns" in self.features or "nrvo" in self.features:
            makers.append(self._declare_returned)
        for feature, maker in (("by-value", self._pass_by_value),
                               ("by-reference", self._pass_by_reference),
                               ("assignment", self._assign),
                               ("bound-temporary", self._bind_temporary),
                               ("vector", self._use_vector), ("array", self._use_array),
                               ("optional", self._use_optional),
                               ("unique-ptr", self._use_unique),
                               ("new-delete", self._use_new), ("array-new", self._use_array_new),
                               ("exceptions", self._use_exceptions),
                               ("recursion", self._use_recursion), ("swap", self._use_swap),
                               ("range-for", self._use_range_for),
                               ("thrown-object", self._throw_object),
                               ("lambda", self._use_lambda),
                               ("placement-new", self._use_placement),
                               ("structured-binding", self._bind_structure),
                               ("variant", self._use_variant),
                               ("local-static", self._use_local_static),
                               ("trivial-destructor", self._use_trivial),
                               ("member-containers", self._use_holder),
                               ("swap-wholes", self._swap_holders),
                               ("variant-copy", self._copy_variant),
                               ("function-target", self._use_function),
                               ("unnamed-class", self._use_unnamed_class),
                               ("shared-ptr", self._use_shared),
                               ("recursive-vector", self._use_recursive_vector)):
            if feature in self.features:
                makers.append(maker)
        if depth < MAX_DEPTH:
            makers += [maker for feature, maker in (("blocks", self._block),
                                                    ("loops", self._loop))
                       if feature in self.features]
        if objects and self.rng.random() < 0.15:
            self.main.says(depth, f"step {self.fresh_name('')}")
            return
        self.rng.choice(makers)(depth, scope)

    def a_class(self):
        """The name of one of the program's classes."""
        return self.rng.choice(self.classes).name

    def _emit(self, depth, code, temporary):
        """`code`, a statement, which makes a temporary of the form `C()`
        and destroys it, where `temporary`."""
        self.main.emit(depth, code)
        if temporary:
            self.temporaries.add(code)

    def _declare(self, depth, scope):
        cls = self.a_class()
        same = [v for v in scope if v.shape == "object" and v.cls == cls]
        name = self.fresh_name(cls)
        if same and self.rng.random() < 0.5:
            source = self.rng.choice(same)
            how = self.rng.choice([source.name, f"std::move({source.name})"])
            self.main.emit(depth, f"{cls} {name} = {how};")
        else:
            self.main.emit(depth, f"{cls} {name};")
        scope.append(Variable(name, cls, "object"))

    def _declare_returned(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name(cls)
        ways = (["unnamed", "either"] if "returns" in self.features else []) + \
            (["named"] if "nrvo" in self.features else [])
        call = {"unnamed": lambda: f"{self.calls.make_unnamed(cls)}()",
                "either": lambda: f"{self.calls.make_either(cls)}"
                                  f"({self.rng.choice(['true', 'false'])})",
                "named": lambda: f"{self.calls.make_named(cls)}()"}[self.rng.choice(ways)]()
        self.main.emit(depth, f"{cls} {name} = {call};")
        scope.append(Variable(name, cls, "object"))

    def _pass_by_value(self, depth, scope):
        cls = self.a_class()
        same = [v.name for v in scope if v.shape == "object" and v.cls == cls]
        arguments = [f"{cls}()"] + same + [f"std::move({name})" for name in same]
        argument = self.rng.choice(arguments)
        self._emit(depth, f"{self.calls.take(cls)}({argument});", argument == f"{cls}()")

    def _pass_by_reference(self, depth, scope):
        cls = self.a_class()
        same = [v.name for v in scope if v.shape == "object" and v.cls == cls]
        argument = self.rng.choice([f"{cls}()"] + same)
        self._emit(depth, f"{self.calls.look(cls)}({argument});", argument == f"{cls}()")

    def _assign(self, depth, scope):
        objects = [v for v in scope if v.shape == "object"]
        if not objects:
            self._declare(depth, scope)
            return
        target = self.rng.choice(objects)
        others = [v.name for v in objects if v.cls == target.cls and v is not target]
        sources = [f"{target.cls}()"] + others + [f"std::move({name})" for name in others]
        if "returns" in self.features:
            sources.append(f"{self.calls.make_unnamed(target.cls)}()")
        source = self.rng.choice(sources)
        self._emit(depth, f"{target.name} = {source};", source == f"{target.cls}()")

    def _bind_temporary(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("held")
        self.main.emit(depth, f"const {cls}& {name} = {cls}();")
        self.bound[name] = cls
        self.main.emit(depth, f"(void){name};")
        del scope  # a reference is no object to use again

    def _use_vector(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("list")
        same = [v.name for v in scope if v.shape == "object" and v.cls == cls]
        self.main.emit(depth, f"std::vector<{cls}> {name}" +
                       self.rng.choice(["", "(2)"]) + ";")
        for _ in range(self.rng.randint(1, 3)):
            call = self.rng.choice(["emplace_back()", f"push_back({cls}())"] +
                                   [f"push_back({other})" for other in same])
            self._emit(depth, f"{name}.{call};", call == f"push_back({cls}())")
        if self.rng.random() < 0.3:
            self.main.emit(depth, f"{name}.pop_back();")
        scope.append(Variable(name, cls, "vector"))

    def _use_array(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("pair")
        self.main.emit(depth, f"std::array<{cls}, 2> {name};")
        if "assignment" in self.features and self.rng.random() < 0.5:
            self.main.emit(depth, f"{name}[1] = {name}[0];")
        scope.append(Variable(name, cls, "array"))

    def _use_optional(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("maybe")
        self.main.emit(depth, f"std::optional<{cls}> {name};")
        self.main.emit(depth, f"{name}.emplace();")
        if "assignment" in self.features and self.rng.random() < 0.5:
            self._emit(depth, f"{name} = {cls}();", True)
        if self.rng.random() < 0.5:
            self.main.emit(depth, f"{name}.reset();")
        scope.append(Variable(name, cls, "optional"))

    def _use_unique(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("owner")
        self.main.emit(depth, f"std::unique_ptr<{cls}> {name} = std::make_unique<{cls}>();")
        if "by-reference" in self.features and self.rng.random() < 0.5:
            self.main.emit(depth, f"{self.calls.look(cls)}(*{name});")
        choice = self.rng.random()
        if choice < 0.4:
            other = self.fresh_name("owner")
            self.main.emit(depth, f"std::unique_ptr<{cls}> {other} = std::move({name});")
            scope.append(Variable(other, cls, "unique"))
        elif choice < 0.7:
            self.main.emit(depth, f"{name}.reset();")
        else:
            self.main.emit(depth, f"{name} = std::make_unique<{cls}>();")
        scope.append(Variable(name, cls, "unique"))

    def _use_new(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("raw")
        self.main.emit(depth, f"{cls}* {name} = new {cls};")
        if "by-reference" in self.features and self.rng.random() < 0.5:
            self.main.emit(depth, f"{self.calls.look(cls)}(*{name});")
        self.main.emit(depth, f"delete {name};")
        del scope

    def _use_array_new(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("row")
        self.main.emit(depth, f"{cls}* {name} = new {cls}[2];")
        self.main.emit(depth, f"delete[] {name};")
        del scope

    def _use_exceptions(self, depth, scope):
        risky = next(cls for cls in self.classes if cls.risky)
        self.main.emit(depth, "try {")
        if self.rng.random() < 0.5:
            self.main.emit(depth + 1, f"{risky.name} {self.fresh_name(risky.name)}(1);")
        self.main.emit(depth + 1, self.rng.choice([
            f"{risky.name} {self.fresh_name(risky.name)}(-1);",
            f"{self.calls.fail(self.a_class())}();"]))
        self.main.emit(depth, "} catch (const std::exception& error) {")
        self.lines["caught negative"] = self.lines["caught failed"] = Line(None, None)
        self.main.emit(depth + 1, 'std::cout << "\\ncaught " << error.what();')
        self.main.emit(depth, "}")
        del scope

    def _same_objects(self, cls, scope):
        return [v.name for v in scope if v.shape == "object" and v.cls == cls]

    def _use_swap(self, depth, scope):
        cls = self.a_class()
        same = self._same_objects(cls, scope)
        while len(same) < 2:
            name = self.fresh_name(cls)
            self.main.emit(depth, f"{cls} {name};")
            scope.append(Variable(name, cls, "object"))
            same.append(name)
        first, second = self.rng.sample(same, 2)
        self.main.emit(depth, f"std::swap({first}, {second});")

    def _use_range_for(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("items")
        self.main.emit(depth, f"std::vector<{cls}> {name}(2);")
        item = self.rng.choice([f"{cls} item", f"const {cls}& item", f"{cls}& item"])
        self.main.emit(depth, f"for ({item} : {name}) {{")
        self.main.emit(depth + 1, f"{self.calls.look(cls)}(item);")
        self.main.emit(depth, "}")
        scope.append(Variable(name, cls, "vector"))

    def _throw_object(self, depth, scope):
        cls = self.a_class()
        self.main.emit(depth, "try {")
        self.main.emit(depth + 1, f"throw {cls}();")
        how = self.rng.choice([f"const {cls}& caught", f"{cls} caught"])
        self.main.emit(depth, f"}} catch ({how}) {{")
        self.main.says(depth + 1, f"caught {cls}")
        self.main.emit(depth + 1, "(void)caught;")
        self.main.emit(depth, "}")
        del scope

    def _use_lambda(self, depth, scope):
        cls = self.a_class()
        same = self._same_objects(cls, scope)
        name = self.fresh_name("show")
        capture = self.rng.choice(same) if same and self.rng.random() < 0.6 \
            else f"kept = {cls}()"
        held = capture.split(" = ")[0]
        self.main.emit(depth, f"auto {name} = [{capture}]() {{ {self.calls.look(cls)}({held}); }};")
        self.main.emit(depth, f"{name}();")
        del scope

    def _use_placement(self, depth, scope):
        cls = self.a_class()
        buffer, name = self.fresh_name("buffer"), self.fresh_name("placed")
        self.main.emit(depth, f"alignas({cls}) unsigned char {buffer}[sizeof({cls})];")
        self.main.emit(depth, f"{cls}* {name} = new ({buffer}) {cls};")
        self.main.emit(depth, f"{name}->~{cls}();")
        del scope

    def _bind_structure(self, depth, scope):
        first, second = self.a_class(), self.a_class()
        left, right = self.fresh_name("left"), self.fresh_name("right")
        self.main.emit(depth, f"auto [{left}, {right}] = std::pair<{first}, {second}>();")
        self.main.emit(depth, f"(void){left};")
        self.main.emit(depth, f"(void){right};")
        del scope

    def _use_variant(self, depth, scope):
        first, second = (cls.name for cls in self.rng.sample(self.classes, 2))
        name = self.fresh_name("either")
        self.main.emit(depth, f"std::variant<{first}, {second}> {name};")
        self._emit(depth, f"{name} = {second}();", True)
        self.main.emit(depth, f"{name}.emplace<{first}>();")
        if self.rng.random() < 0.5:
            self._emit(depth, f"{name} = {first}();", True)
        del scope

    def _use_local_static(self, depth, scope):
        once = self.calls.keep(self.a_class())
        self.main.emit(depth, f"{once}();")
        self.main.emit(depth, f"{once}();")
        del scope

    def _use_trivial(self, depth, scope):
        name = self.fresh_name(TRIVIAL)
        self.main.emit(depth, f"{TRIVIAL} {name};")
        self.main.emit(depth, f"(void){name};")
        del scope

    def _fill(self, depth, name):
        """A statement that puts an object into a member of HOLDER `name`,
        or takes one out; each is well defined whatever the member holds."""
        member = self.rng.choice(sorted(self.holder.members))
        shape, kinds = self.holder.members[member]
        whole, made, key = f"{name}.{member}", f"{kinds[-1]}()", self.rng.randint(1, 3)
        # (statement, whether `made` is a temporary of it)
        code, temporary = self.rng.choice({
            "vector": [(f"{whole}.emplace_back();", False),
                       (f"{whole}.push_back({made});", True)],
            "map": [(f"{whole}[{key}];", False), (f"{whole}.emplace({key}, {made});", True),
                    (f"{whole}.erase({key});", False)],
            "optional": [(f"{whole}.emplace();", False), (f"{whole} = {made};", True),
                         (f"{whole}.reset();", False)],
            "variant": [(f"{whole} = {made};", True),
                        (f"{whole}.emplace<{kinds[0]}>();", False)]}[shape])
        self._emit(depth, code, temporary)

    def _declare_holder(self, depth, scope):
        """A variable of HOLDER, made anew, copied or moved from another, and
        filled; the name."""
        name = self.fresh_name(HOLDER)
        holders = [v.name for v in scope if v.shape == "holder"]
        how = self.rng.choice(["", "", *holders, *(f"std::move({v})" for v in holders)])
        self.main.emit(depth, f"{HOLDER} {name}" + (f" = {how};" if how else ";"))
        for _ in range(self.rng.randint(1, 3)):
            self._fill(depth, name)
        scope.append(Variable(name, HOLDER, "holder"))
        return name

    def _use_holder(self, depth, scope):
        name = self._declare_holder(depth, scope)
        others = [v.name for v in scope if v.shape == "holder" and v.name != name]
        if others and self.rng.random() < 0.5:
            target = self.rng.choice(others)
            self.main.emit(depth, f"{target} = " +
                           self.rng.choice([name, f"std::move({name})"]) + ";")
            self._fill(depth, name)

    def _swap_holders(self, depth, scope):
        holders = [v.name for v in scope if v.shape == "holder"]
        while len(holders) < 2:
            holders.append(self._declare_holder(depth, scope))
        first, second = self.rng.sample(holders, 2)
        self.main.emit(depth, f"std::swap({first}, {second});")
        if self.rng.random() < 0.5:
            self._fill(depth, first)

    def _copy_variant(self, depth, scope):
        """A variant that holds the first alternative copy-assigned from one
        that holds the second. No copy constructor here is noexcept: where
        the second's move constructor is, the assignment copies into a
        variant of its own and moves from that; else it copies in place."""
        first, second = (cls.name for cls in self.rng.sample(self.classes, 2))
        one, other = self.fresh_name("either"), self.fresh_name("either")
        kind = f"std::variant<{first}, {second}>"
        self.main.emit(depth, f"{kind} {one};")
        self._emit(depth, f"{kind} {other} = {second}();", True)
        self.main.emit(depth, f"{one} = {other};")
        if self.rng.random() < 0.5:
            self.main.emit(depth, f"{other} = {one};")
        del scope

    def _use_function(self, depth, scope):
        cls, then = self.a_class(), self.a_class()
        name, other = self.fresh_name("call"), self.fresh_name("call")
        # The prvalue is the parameter of std::function's constructor, made
        # in place: no temporary.
        self.main.emit(depth, f"std::function<void()> {name} = {cls}();")
        self.main.emit(depth, f"{name}();")
        choice = self.rng.random()
        if choice < 0.4:
            self.main.emit(depth, f"std::function<void()> {other} = {name};")
            self.main.emit(depth, f"{other}();")
        elif choice < 0.8:
            self._emit(depth, f"{name} = {then}();", True)
            self.main.emit(depth, f"{name}();")
        else:
            self.main.emit(depth, f"{name} = nullptr;")
        del scope

    def _use_unnamed_class(self, depth, scope):
        cls = self.a_class()
        name = self.fresh_name("loose")
        self.main.emit(depth, f"struct {{ {cls} part; }} {name};")
        self.main.emit(depth, f"(void){name};")
        choice = self.rng.random()
        if choice < 0.4:
            copy = self.fresh_name("loose")
            self.main.emit(depth, f"auto {copy} = {name};")
            self.main.emit(depth, f"(void){copy};")
        elif choice < 0.7:
            self._emit(depth, f"{name}.part = {cls}();", True)
        del scope

    def _use_shared(self, depth, scope):
        cls = self.a_class()
        one, two = self.fresh_name("shared"), self.fresh_name("shared")
        made = self.rng.choice([f"std::make_shared<{cls}>()", f"std::shared_ptr<{cls}>(new {cls})"])
        self.main.emit(depth, f"std::shared_ptr<{cls}> {one} = {made};")
        self.main.emit(depth, f"std::shared_ptr<{cls}> {two} = {one};")
        if self.rng.random() < 0.5:
            self.main.emit(depth, f"{one}.reset();")
        if "by-reference" in self.features:
            self.main.emit(depth, f"{self.calls.look(cls)}(*{two});")
        del scope

    def _use_recursive_vector(self, depth, scope):
        self.main.emit(depth, f"{self.calls.gather(self.a_class())}(2);")
        del scope

    def _use_recursion(self, depth, scope):
        self.main.emit(depth, f"{self.calls.recurse(self.a_class())}(2);")
        del scope

    def _block(self, depth, scope):
        self.main.emit(depth, "{")
        inner = list(scope)
        for _ in range(self.rng.randint(1, 3)):
            self.statement(depth + 1, inner)
        self.main.emit(depth, "}")

    def _loop(self, depth, scope):
        self.main.emit(depth, "for (int turn = 0; turn < 2; ++turn) {")
        inner = list(scope)
        for _ in range(self.rng.randint(1, 2)):
            self.statement(depth + 1, inner)
        self.main.emit(depth, "}")

    # -- the whole -----------------------------------------------------------

    def program(self, seed):
        self.classes = make_classes(self.rng, self.features)
        if {"member-containers", "swap-wholes"} & self.features:
            self.holder = make_holder(self.rng, self.classes)
        scope = []
        self.main.emit(1, 'std::cout << "\\nmain starts";')
        self.lines["main starts"] = Line(None, None)
        for _ in range(self.rng.randint(3, 7)):
            self.statement(1, scope)
        self.main.emit(1, 'std::cout << "\\nmain ends";')
        self.lines["main ends"] = Line(None, None)
        classes = [class_text(cls, self.features, self.lines) for cls in self.classes]
        if "trivial-destructor" in self.features:
            text = line_text(TRIVIAL, "default")
            self.lines[text] = Line(TRIVIAL, "default")
            classes.insert(0, f'struct {TRIVIAL} {{\n  int at = 0;\n  {TRIVIAL}() '
                              f'{{ std::cout << "\\n{text}"; }}\n}};')
        if self.holder:
            classes.append(holder_text(self.holder, self.lines))
        statics = []
        if "statics" in self.features:
            cls = self.a_class()
            statics.append(f"{cls} global{cls};")
        includes = sorted(["array", "iostream", "memory", "new", "optional", "stdexcept",
                           "utility", "variant", "vector"] +
                          (["map"] if self.holder else []) +
                          (["functional"] if "function-target" in self.features else []))
        source = "\n".join(
            [f"// generated from seed {seed}"] + [f"#include <{name}>" for name in includes] +
            classes + statics + list(self.calls.texts.values()) +
            ["int main() {"] + ["\n".join(self.main.text)] + ["}", ""])
        self.lines.update(self.main.lines)
        return Program(seed, tuple(sorted(self.features)), source, dict(self.lines),
                       frozenset(self.temporaries), dict(self.bound))


def generate(seed, features=DEFAULT_FEATURES):
    """The program of `seed` with `features` (names of FEATURES)."""
    unknown = set(features) - set(FEATURES)
    if unknown:
        raise ValueError(f"no feature {', '.join(sorted(unknown))}: choose among "
                         f"{', '.join(FEATURES)}")
    return Generator(seed, features).program(seed)
