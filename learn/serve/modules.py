"""The editor's ES modules, served as they are from learn/browser's
node_modules (installed by npm ci from its lock file) under /modules/, with
the import map that lets the page import them by their package names: no
bundle to make, nothing fetched from the network."""
import json

from learn.record import run as recording

NODE_MODULES = recording.PROJECT / "learn" / "browser" / "node_modules"
# What the page imports; their own dependencies come with them.
ROOTS = ("@codemirror/state", "@codemirror/view", "@codemirror/language",
         "@codemirror/commands", "@codemirror/lang-cpp")
PREFIX = "/modules/"


class ModulesMissing(Exception):
    """The editor's packages are not installed."""


def _entry(manifest):
    """The file a package's `import` resolves to, relative to its folder."""
    exports = manifest.get("exports")
    if isinstance(exports, dict):
        exports = exports.get(".", exports)
        if isinstance(exports, dict):
            exports = exports.get("import") or exports.get("default")
    return exports or manifest.get("module") or manifest.get("main") or "index.js"


def packages(folder=NODE_MODULES):
    """{package name: its manifest} of the editor's packages and theirs."""
    found, todo = {}, list(ROOTS)
    while todo:
        name = todo.pop()
        if name in found:
            continue
        manifest = folder / name / "package.json"
        if not manifest.is_file():
            raise ModulesMissing(f"the editor's package {name} is not installed: run "
                                 f"npm ci --prefix learn/browser --no-audit --no-fund")
        found[name] = json.loads(manifest.read_text(encoding="utf-8"))
        todo.extend(found[name].get("dependencies", {}))
    return found


def import_map(found):
    return {"imports": {name: PREFIX + name + "/" + _entry(manifest).removeprefix("./")
                        for name, manifest in sorted(found.items())}}


def module_file(tail, found, folder=NODE_MODULES):
    """The file that /modules/TAIL names, or None where it is no file of the
    editor's packages' own (nothing else of the machine is served)."""
    path = (folder / tail).resolve()
    for name in found:
        package = (folder / name).resolve()
        if package in path.parents and path.is_file() and path.suffix in (".js", ".mjs"):
            return path
    return None
