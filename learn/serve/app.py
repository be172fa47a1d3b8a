"""The playground's web application, on aiohttp: the page, the editor's
modules, the examples, and POST /run.

POST /run takes {"kind": "program" or "experiment", "name", "text"} as JSON
and answers at once with 413 (too large), 400 (not a program) or 429 (the
queue is full, try again), each in one plain line; otherwise with lines of
JSON, one a step: {"place": N} while the run waits (N in line), {"place": 0}
while it runs, and last learn.serve.job's answer. A client that goes away
ends its run, waiting or running.
"""
import asyncio
import json
import re

from aiohttp import web

from learn import compile as compiling
from learn.serve import examples, modules
from learn.serve.job import SUFFIX
from learn.serve.runner import RunFailed
from learn.serve.runqueue import Busy

HERE = compiling.PROJECT / "learn" / "serve"
MAX_REQUEST = 256 << 10
NAME = re.compile(r"[a-z0-9][a-z0-9-]{0,39}")
# How often a waiting or running request writes to its client: a client that
# has gone is found at the next write, and its run ended.
HEARTBEAT = 1.0

QUEUE, RUNNER, FOUND, PAGE = "queue", "runner", "modules", "page"


class NotAProgram(Exception):
    """A request that holds no program to run."""


def job_of(body):
    """The job a request's body asks for; raises NotAProgram."""
    try:
        request = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError):
        raise NotAProgram("the request is not JSON in UTF-8: send "
                          '{"kind": "program", "name": "NAME", "text": "C++ source"}') from None
    if not isinstance(request, dict) or request.get("kind") not in SUFFIX:
        raise NotAProgram('the request names no kind of run: "program" or "experiment"')
    name, text = request.get("name", "program"), request.get("text")
    if not isinstance(name, str) or not NAME.fullmatch(name):
        raise NotAProgram("a program's name is 1 to 40 lower-case letters, digits and hyphens")
    if not isinstance(text, str) or not text.strip():
        raise NotAProgram("the request holds no program: its text is empty")
    if "\0" in text:
        raise NotAProgram("the text is not a program: it holds a NUL character")
    return {"kind": request["kind"], "name": name, "text": text}


def plain(code, text):
    return web.Response(status=code, text=text + "\n", content_type="text/plain")


async def _beating(awaitable, send):
    """`awaitable`'s result, writing to the client every HEARTBEAT seconds
    meanwhile; ends it if the client has gone."""
    task = asyncio.ensure_future(awaitable)
    try:
        while not (await asyncio.wait({task}, timeout=HEARTBEAT))[0]:
            await send(None)
        return task.result()
    finally:
        if not task.done():
            task.cancel()
            await asyncio.gather(task, return_exceptions=True)


async def run(request):
    try:
        body = await request.read()
    except web.HTTPRequestEntityTooLarge:
        return plain(413, f"the program is too large: at most {MAX_REQUEST >> 10} KiB")
    try:
        job = job_of(body)
    except NotAProgram as error:
        return plain(400, str(error))
    queue = request.app[QUEUE]
    try:
        ticket = queue.join()
    except Busy as error:
        return plain(429, f"busy, try again in a moment ({error})")
    response = web.StreamResponse(headers={"Content-Type": "application/x-ndjson",
                                           "Cache-Control": "no-store"})
    try:
        await response.prepare(request)
        last = {}

        async def send(step):
            # None repeats the last step, only to find a client that has gone.
            last.update(step or {})
            await response.write(json.dumps(step or last).encode("utf-8") + b"\n")

        await _beating(queue.turn(ticket, lambda place: send({"place": place})), send)
        try:
            answer = await _beating(request.app[RUNNER].run(job), send)
        except RunFailed as error:
            answer = {"error": str(error)}
        # Out of the queue before the answer is read, so that a client that
        # reads it finds the run gone.
        queue.leave(ticket)
        await response.write(json.dumps(answer).encode("utf-8") + b"\n")
        await response.write_eof()
        return response
    except ConnectionError:
        # The client went away: its run is already ended, and nobody reads
        # the rest of the answer.
        return response
    finally:
        queue.leave(ticket)


def page_text(found):
    """The page, with the import map that names the editor's modules."""
    imports = json.dumps(modules.import_map(found)).replace("<", "\\u003c")
    return (HERE / "playground.html").read_text(encoding="utf-8").replace("{{IMPORTS}}",
                                                                         imports)


async def page(request):
    return web.Response(text=request.app[PAGE], content_type="text/html")


async def page_script(request):
    return web.FileResponse(HERE / request.match_info["name"])


async def module(request):
    path = modules.module_file(request.match_info["tail"], request.app[FOUND])
    if path is None:
        return plain(404, "no such module of the editor's")
    return web.FileResponse(path, headers={"Content-Type": "text/javascript"})


async def example_list(_request):
    return web.json_response(examples.examples())


async def no_icon(_request):
    return web.Response(status=204)


async def status(request):
    return web.json_response(request.app[QUEUE].state())


def make_app(queue, runner):
    app = web.Application(client_max_size=MAX_REQUEST)
    app[QUEUE], app[RUNNER], app[FOUND] = queue, runner, modules.packages()
    app[PAGE] = page_text(app[FOUND])
    app.add_routes([
        web.get("/", page),
        web.get(r"/{name:playground\.(js|css)}", page_script),
        web.get(modules.PREFIX + "{tail:.+}", module),
        web.get("/examples.json", example_list),
        web.get("/status", status),
        web.get("/favicon.ico", no_icon),
        web.post("/run", run),
    ])
    return app
