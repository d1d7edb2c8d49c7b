"""Demo stand-in for the host application's graph module Dore_Reror.

NOT the real host: instead of a live window, LiveGraph records the series
it is fed and, at run(), writes it as an SVG chart into the folder given to
configure().  The series alone is all a host's graph is given; the demo,
which knows the session's goal, limits and story, can add them to the chart
through `annotate`.
"""

import os

from svg_chart import Chart, Level, render_svg

CHART_FILE = "live_stats.svg"

_out_dir = None
_annotate = None


def configure(out_dir, annotate=None):
    """`annotate`, if given, is called with the svg_chart.Chart and the graph
    just before the chart is written, and may add to the chart."""
    global _out_dir, _annotate
    os.makedirs(out_dir, exist_ok=True)
    _out_dir, _annotate = out_dir, annotate


def chart_path():
    if _out_dir is None:
        raise RuntimeError("Dore_Reror.configure() has not been called")
    return os.path.join(_out_dir, CHART_FILE)


class LiveGraph:
    def __init__(self, title, label, icon_path, initial_balance):
        self.title = title
        self.label = label
        self.icon_path = icon_path
        self.initial_balance = initial_balance
        self.spins = []
        self.balances = []
        self.stake = 0

    def update_graph(self, label, spins, balances, stake):
        # The caller keeps growing its own lists: keep copies.
        self.label = label
        self.spins = list(spins)
        self.balances = list(balances)
        self.stake = stake

    def keep_alive(self):
        """A real window handles its pending events here; the chart has none."""

    def run(self):
        path = chart_path()
        chart = Chart(title=f"{self.title}: {self.label}", x_label="stakes placed", currency="",
                      stretches=[list(zip(self.spins, self.balances))],
                      levels=[Level(self.initial_balance, f"start {self.initial_balance:.2f}",
                                    "gray")])
        if _annotate is not None:
            _annotate(chart, self)
        with open(path, "w", encoding="utf-8") as file:
            file.write(render_svg(chart))
        print(f"[graph] balance chart written to {path}")
