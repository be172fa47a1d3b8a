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


def demo_files():
    """The demonstration's files as an experiment copies them, relative to
    the project: its headers and sources, as the folders hold them."""
    return sorted(path.relative_to(PROJECT).as_posix()
                  for pattern in ("demo/include/**/*.h", "demo/src/*.cpp")
                  for path in PROJECT.glob(pattern))


def utility_sources():
    return sorted(PROJECT.glob("utilities/src/*.cpp"))


class CompileError(LearnError):
    """A program that cannot be built, with what the compiler said."""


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


def utilities(work, compiler, room=None):
    """The utilities' objects, compiled side by side: C++17 whatever the
    program's standard, as their library is built."""
    sources = utility_sources()
    objects = [pathlib.Path(work) / f"{source.stem}.o" for source in sources]
    with concurrent.futures.ThreadPoolExecutor() as pool:
        for made in [pool.submit(compile_program, compiler, "17", ["-c"], [source], output,
                                 [PROJECT / "utilities/include"], room=room)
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
                       room=None):
    """(program, source root, the compiler's warnings) of an experiment: its
    copies of the demonstration's files, built with the utilities, at the
    standard and with the options its .edit file asks for."""
    edit_file = pathlib.Path(edit_file)
    readable(edit_file, "an experiment's .edit file")
    settings = edit.read_edit(edit_file)
    copy = pathlib.Path(work) / "copy"
    program = pathlib.Path(work) / edit_file.stem
    files = demo_files()
    edit.edit_copies(edit_file, PROJECT, copy, files)
    said = compile_program(compiler, settings["standard"] or standard,
                           [*flags, *settings["options"]],
                           [copy / name for name in files if name.endswith(".cpp")], program,
                           includes=[copy / "demo/include", PROJECT / "utilities/include"],
                           objects=objects, room=room)
    return program, copy, said


def demonstration_program(work, objects, compiler="g++", room=None):
    """(program, source root, warnings) of the demonstration itself."""
    program = pathlib.Path(work) / "compound-objects"
    sources = [PROJECT / name for name in demo_files() if name.endswith(".cpp")]
    said = compile_program(compiler, "17", [], sources, program,
                           includes=[PROJECT / "demo/include", PROJECT / "utilities/include"],
                           objects=objects, room=room)
    return program, PROJECT, said
