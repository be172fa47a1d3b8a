"""The files a record points at, and the lines of an experiment's copy."""
import json
import os
import pathlib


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
        # Each file gdb names, as `relative` gave it: a run names a few files
        # at each of its thousands of stops.
        self.named = {}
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
        if file not in self.named:
            self.named[file] = self.relative_once(file)
        return self.named[file]

    def relative_once(self, file):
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
