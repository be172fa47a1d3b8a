"""The playground's queue, alone: places, turns and leaving.

  python3 -m unittest learn.tests.test_serve_queue      (from the project's root)
"""
import asyncio
import unittest

from learn.serve.runqueue import Busy, RunQueue


class RunQueueTest(unittest.TestCase):
    def test_places_move_up_as_runs_leave_whichever_leaves(self):
        queue = RunQueue(jobs=2, length=3)
        first, second, third, fourth, fifth = (queue.join() for _ in range(5))
        self.assertEqual([t.place for t in (first, second, third, fourth, fifth)],
                         [0, 0, 1, 2, 3])
        with self.assertRaises(Busy):
            queue.join()
        queue.leave(fourth)  # a waiting run abandoned
        self.assertEqual([third.place, fifth.place], [1, 2])
        queue.leave(first)  # a run done
        self.assertEqual([third.place, fifth.place], [0, 1])
        queue.leave(first)  # twice is once
        self.assertEqual(queue.state(), {"running": 2, "waiting": 1, "jobs": 2, "length": 3})
        queue.join()
        queue.join()
        with self.assertRaises(Busy):
            queue.join()

    def test_turn_reports_each_place_until_it_runs(self):
        async def scenario():
            queue = RunQueue(jobs=1, length=2)
            running, ahead, waiting = queue.join(), queue.join(), queue.join()
            seen = []

            async def on_place(place):
                seen.append(place)

            turn = asyncio.ensure_future(queue.turn(waiting, on_place))
            await asyncio.sleep(0)
            queue.leave(ahead)
            await asyncio.sleep(0)
            queue.leave(running)
            await turn
            return seen

        self.assertEqual(asyncio.run(scenario()), [2, 1, 0])

    def test_no_queue_without_a_run_at_once(self):
        with self.assertRaises(ValueError):
            RunQueue(jobs=0, length=1)
        queue = RunQueue(jobs=1, length=0)
        queue.join()
        with self.assertRaises(Busy):
            queue.join()


if __name__ == "__main__":
    unittest.main()
