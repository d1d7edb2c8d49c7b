"""The demo host's own logic: chip plans, payouts, the betting cycle, the chart."""

import contextlib
import io
import os
import random
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo"))

import Dore_Reror  # noqa: E402
from casino_table import Table, random_results  # noqa: E402
from chip_plans import chip_counts, chips_and_doubles, to_cents  # noqa: E402
from fast_clock import FastClock  # noqa: E402
from table_layout import winnings  # noqa: E402

CHIPS = (0.1, 0.2, 0.5, 1, 2, 5)
AMOUNTS = (0.1, 0.3, 0.7, 3.9, 4.0, 12.5, 62.5, 312.5)


class ManualClock:
    def __init__(self):
        self.now = 1000.0

    def time(self):
        return self.now

    def sleep(self, seconds):
        self.now += seconds


class ChipPlanTest(unittest.TestCase):
    def test_chip_counts_sum_to_the_amount(self):
        for amount in AMOUNTS:
            with self.subTest(amount=amount):
                counts = chip_counts(CHIPS, amount)
                total = sum(to_cents(chip) * n for chip, n in counts.items())
                self.assertEqual(total, to_cents(amount))
        self.assertEqual(list(chip_counts(CHIPS, 12.5).items()), [(5, 2), (2, 1), (0.5, 1)])

    def test_chips_and_doubles_build_the_amount_as_placed(self):
        for amount in AMOUNTS:
            with self.subTest(amount=amount):
                chips, doubles = chips_and_doubles(CHIPS, amount)
                self.assertEqual(len(chips), len(doubles))
                on_table = 0
                for chip, presses in zip(chips, doubles):
                    on_table = (on_table + to_cents(chip)) << presses
                self.assertEqual(on_table, to_cents(amount))
        self.assertEqual(chips_and_doubles((0.5,), 4.0), ([0.5], [3]))

    def test_amounts_the_chips_cannot_make_are_refused(self):
        for plan in (chip_counts, chips_and_doubles):
            for amount in (0.05, 0.123):
                with self.subTest(plan=plan.__name__, amount=amount):
                    with self.assertRaises(ValueError):
                        plan(CHIPS, amount)


class PayoutTest(unittest.TestCase):
    def test_returns_include_the_stake(self):
        cases = [
            (("low",), 18, 200), (("low",), 0, 0), (("high",), 19, 200),
            (("dozen", 3), 25, 300), (("dozen", 3), 24, 0),
            (("six", 7), 24, 600), (("six", 7), 25, 0),
            (("corner", 32), 36, 900), (("corner", 32), 34, 0),
            (("street", 12), 34, 1200), (("split", 8, 11), 11, 1800),
            (("number", 0), 0, 3600), (("number", 17), 18, 0),
        ]
        for area, number, returned in cases:
            with self.subTest(area=area, number=number):
                self.assertEqual(winnings(area, 100, number), returned)

    def test_areas_off_the_layout_are_refused(self):
        for area in (("dozen", 4), ("six", 12), ("corner", 3), ("corner", 33),
                     ("split", 3, 4), ("split", 1, 5), ("number", 37), ("column", 1)):
            with self.subTest(area=area), self.assertRaises(ValueError):
                winnings(area, 100, 1)


class TableCycleTest(unittest.TestCase):
    def setUp(self):
        self.clock = ManualClock()
        self.table = Table(clock=self.clock, draw=random_results(random.Random(5)), chips=CHIPS,
                           balance=100, open_seconds=15, spin_seconds=10, light_seconds=12)

    def test_gates_step_through_one_spin(self):
        self.assertTrue(self.table.is_light())
        self.table.wait_until_closed()
        self.assertAlmostEqual(self.clock.now, 1015, places=3)
        self.assertFalse(self.table.is_light())
        latest_before = self.table.result(1)
        self.table.wait_until_open()
        self.assertAlmostEqual(self.clock.now, 1025, places=3)
        self.assertEqual(len(self.table.spins), 1)
        self.assertEqual(self.table.result(2), latest_before)
        self.assertEqual(int(self.table.result(1)), self.table.spins[0].number)
        # Already open: no wait.
        self.table.wait_until_open()
        self.assertAlmostEqual(self.clock.now, 1025, places=3)

    def test_stakes_settle_when_the_spin_resolves(self):
        self.table.select_chip(0.5)
        self.table.place_chip(("low",))
        self.table.place_chip(("low",))
        self.table.double_stakes()
        self.assertEqual(self.table.stakes(), {("low",): 200})
        self.assertEqual(self.table.balance, 10000 - 200)
        self.table.wait_until_closed()
        self.table.wait_until_open()
        spin = self.table.spins[0]
        self.assertTrue(1 <= spin.number <= 18, "seed 5 should spin a Low number first")
        self.assertEqual(spin.returned, 400)
        self.assertEqual(self.table.balance, 10000 + 200)
        self.assertEqual(self.table.stakes(), {})

    def test_clicks_while_closed_are_refused(self):
        self.table.select_chip(1)
        self.table.wait_until_closed()
        with contextlib.redirect_stdout(io.StringIO()):
            self.table.place_chip(("high",))
        self.assertEqual((self.table.stakes(), self.table.refused_clicks), ({}, 1))
        self.assertEqual(self.table.balance, 10000)


class FastClockTest(unittest.TestCase):
    def test_time_adds_scaled_real_time_and_sleeps(self):
        real = [10.0]
        clock = FastClock(speed=500, start=0.0, timer=lambda: real[0])
        clock.sleep(7)
        real[0] += 0.01
        self.assertAlmostEqual(clock.time(), 12.0)


class LiveGraphTest(unittest.TestCase):
    def test_run_writes_the_balance_chart(self):
        with tempfile.TemporaryDirectory() as out_dir:
            Dore_Reror.configure(out_dir)
            graph = Dore_Reror.LiveGraph("Live Stats", "Vantor", "icon.ico", 100)
            spins, balances = [0, 1, 2], [100, 99.9, 100.1]
            graph.update_graph("Vantor", spins, balances, 0.1)
            spins.append(3)
            with contextlib.redirect_stdout(io.StringIO()):
                graph.run()
            root = ElementTree.parse(Dore_Reror.chart_path()).getroot()
        svg = "{http://www.w3.org/2000/svg}"
        points = root.find(f"{svg}polyline").get("points").split()
        self.assertEqual(len(points), 3)
        self.assertIn("Live Stats: Vantor", [t.text for t in root.iter(f"{svg}text")])


if __name__ == "__main__":
    unittest.main()
