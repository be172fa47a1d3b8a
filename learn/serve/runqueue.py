"""The playground's queue: at most `jobs` runs at once, at most `length`
waiting behind them, and anyone past that turned away at once.

A run holds a Ticket from the moment it is taken in until it leaves, done or
abandoned; its place is 0 while it runs and 1, 2, ... while it waits. This is
the one thing a wider system would replace (see docs/playground-cluster.md):
the server only joins, waits for its turn, and leaves.
"""
import asyncio


class Busy(Exception):
    """The queue is full: try again later."""


class Ticket:
    def __init__(self):
        self.place = None
        self.moved = asyncio.Event()

    def move(self, place):
        self.place = place
        self.moved.set()


class RunQueue:
    def __init__(self, jobs, length):
        if jobs < 1 or length < 0:
            raise ValueError("a queue needs a run at once and no negative length")
        self.jobs, self.length = jobs, length
        self.running = set()
        self.waiting = []

    def join(self):
        """A ticket, running at once if a run may; raises Busy when full."""
        ticket = Ticket()
        if len(self.running) < self.jobs:
            self.running.add(ticket)
            ticket.move(0)
        elif len(self.waiting) < self.length:
            self.waiting.append(ticket)
            ticket.move(len(self.waiting))
        else:
            raise Busy(f"{self.jobs} runs at once and {self.length} waiting")
        return ticket

    async def turn(self, ticket, on_place=None):
        """Returns when `ticket` may run, calling `on_place(place)` each time
        its place in the line changes, the first included."""
        while True:
            ticket.moved.clear()
            if on_place is not None:
                await on_place(ticket.place)
            if ticket.place == 0:
                return
            await ticket.moved.wait()

    def leave(self, ticket):
        """Ends `ticket`'s hold, whether it ran or waited; the next in line
        runs in its place."""
        if ticket in self.running:
            self.running.discard(ticket)
        elif ticket in self.waiting:
            self.waiting.remove(ticket)
        else:
            return
        while self.waiting and len(self.running) < self.jobs:
            first = self.waiting.pop(0)
            self.running.add(first)
            first.move(0)
        for place, waiting in enumerate(self.waiting, 1):
            if waiting.place != place:
                waiting.move(place)

    def state(self):
        return {"running": len(self.running), "waiting": len(self.waiting),
                "jobs": self.jobs, "length": self.length}
