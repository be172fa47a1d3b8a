"""The program to record, built for the debugger (-g -O0): a learner's own
C++ file, or an experiment, the demonstration as an .edit file changes it."""
import concurrent.futures
import pathlib
import re
import shutil
import subprocess

from learn.errors import CANNOT_RUN, LearnError
from learn.experiment import edit

# What a compiler run in a learner's room may take: a program of a few
# files builds well within these, and an #include of a device or a template
# without end does not.
COMPILE_TIME = 120.0
COMPILE_MEMORY = 2 << 30
COMPILE_PROCESSES = 16

PROJECT = pathlib.Path(__file__).resolve().parent.parent
# The one list of the demonstration's files, which CMake builds its targets from.
SOURCE_LIST = PROJECT / "cmake" / "demo-sources.txt"
# The targets whose files an experiment copies and edits; the utilities'
# it builds as they are, as a library.
DEMONSTRATION = ("compound_demo_driver", "compound_demo")
UTILITIES = "compound_utilities"


class CompileError(LearnError):
    """A program that cannot be built, with what the compiler said."""


def listed(targets, root=None):
    """The files, relative to the project, that the list gives `targets`, in
    the list's order. `root` is a copy of the project's demonstration, laid
    out as the project is, with its own list (default: the project)."""
    source_list = SOURCE_LIST if root is None else \
        pathlib.Path(root) / SOURCE_LIST.relative_to(PROJECT)
    try:
        lines = source_list.read_text(encoding="utf-8").splitlines()
    except OSError as error:
        raise CompileError(f"cannot read {source_list}: {error.strerror}") from error
    files = []
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split()
        if len(fields) != 2:
            raise CompileError(f"{source_list}:{number}: {line!r} is not TARGET PATH")
        if fields[0] in targets:
            files.append(fields[1])
    return files


def demo_files(root=None):
    """The demonstration's files as an experiment copies them, relative to
    the project (or `root`): its headers and sources."""
    return listed(DEMONSTRATION, root)


def utility_sources(root=None):
    return [pathlib.Path(root or PROJECT) / name for name in listed((UTILITIES,), root)
            if name.endswith(".cpp")]


def find_compiler(compiler):
    path = shutil.which(compiler)
    # A path from the learner's folder, which the compiler does not run in.
    path = path and str(pathlib.Path(path).absolute())
    if path is None:
        raise CompileError(f"no compiler {compiler} (Debian: apt-get install g++, or choose "
                           "another with --compiler)", CANNOT_RUN)
    return path


def run_compiler(command, room, reads):
    """(status, what the compiler said): in `room` where one is given, which
    lets it read `reads` and write only in the room's folder."""
    if room is None:
        result = subprocess.run(command, capture_output=True, check=False,
                                stdin=subprocess.DEVNULL)
        status, out, err = result.returncode, result.stdout, result.stderr
    else:
        for folder in reads:
            room.add_read(folder)
        finished = room.run(command, COMPILE_TIME, processes=COMPILE_PROCESSES,
                            memory=COMPILE_MEMORY)
        if finished.timed_out:
            raise CompileError(f"the compiler did not finish in {COMPILE_TIME:g} seconds")
        status, out, err = finished.status, finished.stdout, finished.stderr
    return status, (err + out).decode("utf-8", "replace").strip()


def compile_program(compiler, standard, flags, sources, output, includes=(), objects=(),
                    room=None):
    """Builds `sources` (and links `objects`) into `output`, a program or,
    with "-c" among `flags`, an object; raises CompileError with the
    compiler's messages, their files and lines, where it fails. In `room`
    (learn/sandbox.py), where one is given, the compiler runs contained."""
    named, compiler = compiler, find_compiler(compiler)
    command = [compiler, f"-std=c++{standard}", "-g", "-O0",
               *[f"-I{folder}" for folder in includes], *flags, *map(str, sources),
               *map(str, objects), "-o", str(output)]
    status, said = run_compiler(command, room, [
        *includes, *(pathlib.Path(path).parent for path in [*sources, *objects]),
        pathlib.Path(compiler).resolve().parent])
    if status == 0:
        return said
    if re.search(r"undefined reference to `main'", said):
        raise CompileError(f"{sources[0]} has no main(): a program needs one to run")
    if re.search(rf"(invalid value|unrecognized).*c\+\+{re.escape(standard)}", said):
        raise CompileError(f"{named} does not know C++{standard}: choose another "
                           f"--standard or --compiler\n{said}")
    if not said:
        raise CompileError(f"{named} failed with exit status {status} and said "
                           "nothing about why")
    raise CompileError(f"the compiler stopped:\n{said}")


def utilities(work, compiler, root=None, room=None):
    """The utilities' objects, compiled side by side: C++17 whatever the
    program's standard, as their library is built."""
    sources = utility_sources(root)
    objects = [pathlib.Path(work) / f"{source.stem}.o" for source in sources]
    with concurrent.futures.ThreadPoolExecutor() as pool:
        for made in [pool.submit(compile_program, compiler, "17", ["-c"], [source], output,
                                 [pathlib.Path(root or PROJECT) / "utilities/include"],
                                 room=room)
                     for source, output in zip(sources, objects)]:
            made.result()
    return objects


def readable(path, what):
    """Raises CompileError unless `path` is a file to read, `what` it should be."""
    if path.is_dir():
        raise CompileError(f"{path} is a folder: give {what}")
    if not path.exists():
        raise CompileError(f"{path} does not exist")
    if not path.is_file():
        raise CompileError(f"{path} is not a regular file: give {what}")


def learner_program(source, work, compiler="g++", standard="17", flags=(), room=None):
    """(program, source root, the compiler's warnings) of a learner's file."""
    source = pathlib.Path(source)
    readable(source, "a C++ file")
    program = pathlib.Path(work) / source.stem
    said = compile_program(compiler, standard, list(flags), [source.resolve()], program,
                           room=room)
    return program, source.resolve().parent, said


def experiment_program(edit_file, work, objects, compiler="g++", standard="17", flags=(),
                       root=None, room=None):
    """(program, source root, the compiler's warnings) of an experiment: its
    copies of the demonstration's files (the project's, or those of `root`),
    built with the utilities, at the standard and with the options its .edit
    file asks for."""
    root = pathlib.Path(root or PROJECT)
    edit_file = pathlib.Path(edit_file)
    readable(edit_file, "an experiment's .edit file")
    settings = edit.read_edit(edit_file)
    copy = pathlib.Path(work) / "copy"
    program = pathlib.Path(work) / edit_file.stem
    files = demo_files(root)
    edit.edit_copies(edit_file, root, copy, files)
    said = compile_program(compiler, settings["standard"] or standard,
                           [*flags, *settings["options"]],
                           [copy / name for name in files if name.endswith(".cpp")], program,
                           includes=[copy / "demo/include", root / "utilities/include"],
                           objects=objects, room=room)
    return program, copy, said


def demonstration_program(work, objects, compiler="g++", root=None, room=None):
    """(program, source root, warnings) of the demonstration itself (the
    project's, or that of `root`)."""
    root = pathlib.Path(root or PROJECT)
    program = pathlib.Path(work) / "compound-objects"
    sources = [root / name for name in demo_files(root) if name.endswith(".cpp")]
    said = compile_program(compiler, "17", [], sources, program,
                           includes=[root / "demo/include", root / "utilities/include"],
                           objects=objects, room=room)
    return program, root, said
