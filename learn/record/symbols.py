"""What gdb's symbols say that the probe names things by: the C++ names of
types and functions as a learner reads them, and which source files are the
program's own, through the #line map of an experiment's copies."""
import pathlib
import re

import gdb  # pylint: disable=import-error

from learn.record.members import split_scope


class Names:
    """C++ names as a learner reads them: without namespaces, which gdb's
    types tell from classes, and with std::string for the standard string."""

    STRING = re.compile(r"std::(?:__cxx11::|__1::)?basic_string<char, std::(?:__1::)?"
                        r"char_traits<char>, std::(?:__1::)?allocator<char> ?>")
    ANONYMOUS = "(anonymous namespace)::"
    # A run of scopes, each a plain name: a template's arguments are
    # shortened on their own, and the template itself is kept.
    QUALIFIED = re.compile(r"(?<![\w:>])(?:[A-Za-z_]\w*::)+")

    def __init__(self):
        self.is_class, self.shortened = {}, {}

    def scope_is_class(self, scope):
        if scope not in self.is_class:
            try:
                self.is_class[scope] = gdb.lookup_type(scope).code != gdb.TYPE_CODE_NAMESPACE
            except gdb.error:
                self.is_class[scope] = False
        return self.is_class[scope]

    def short(self, text):
        """`text` with each namespace qualifier dropped, classes kept:
        'demo::Outer::Inner::f(demo::D&&)' -> 'Outer::Inner::f(D&&)'."""
        if text not in self.shortened:
            self.shortened[text] = self.shorten(text)
        return self.shortened[text]

    def shorten(self, text):
        text = self.STRING.sub("std::string", text.replace(self.ANONYMOUS, "__anonymous::"))

        def drop(match):
            scopes = split_scope(match.group(0)[:-2])
            if scopes[0] == "std":
                return match.group(0)
            kept = []
            for index, each in enumerate(scopes):
                scope = "::".join(scopes[:index + 1]).replace("__anonymous::", self.ANONYMOUS)
                if kept or self.scope_is_class(scope):
                    kept.append(each)
            return "".join(scope + "::" for scope in kept)

        text = self.QUALIFIED.sub(drop, text).replace("__anonymous::", "")
        return re.sub(r"([\w:<>]+) const&", r"const \1&", text)


class Files:
    """The program's own source files, and where a line gdb names is in the
    sources as built."""

    def __init__(self, roots, lines):
        self.roots = [pathlib.Path(root).resolve() for root in roots]
        self.lines = lines
        self.resolved, self.own = {}, {}

    def place(self, symtab, line):
        """(file, line) in the sources as built, through the #line map."""
        if symtab is None:
            return None, line
        name = symtab.fullname()
        if name not in self.resolved:
            self.resolved[name] = str(pathlib.Path(name).resolve())
        full = self.resolved[name]
        found = self.lines.get(f"{full}:{line}")
        return tuple(found) if found else (full, line)

    def ours(self, symtab):
        return symtab is not None and self.ours_path(symtab.fullname())

    def ours_path(self, name):
        if not name:
            return False
        if name not in self.own:
            path = pathlib.Path(name)
            # Libraries without their sources name files relative to nowhere.
            self.own[name] = path.is_absolute() and path.is_file() and any(
                root in path.resolve().parents for root in self.roots)
        return self.own[name]
