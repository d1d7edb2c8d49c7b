"""A small self-made SVG line chart of a balance, shared by the demo and the backtest.

The chart shows one or more stretches of a balance (one per session), or one
bar a session from its lowest to its highest balance, with labelled
horizontal levels (start, goal, loss limit), vertical session boundaries,
point markers (lost ladders), on axes with round ticks, and a legend; and a
running total on a scale of its own, whose ticks stand inside the plot's
right edge.
"""

import math
from dataclasses import dataclass, field
from xml.sax.saxutils import escape

WIDTH, HEIGHT = 900, 460
LEFT, TOP, BOTTOM = 92, 58, 70
# The right margin holds the levels' labels, off the data: this much, and
# room for the longest label.
RIGHT = 24
CHAR_WIDTH = 7.2
# The legend's text is mostly lower case.
LEGEND_CHAR_WIDTH = 6.2
# Room beyond the data on every side, as a share of its span.
PAD = 0.04
# At most this many ticks on an axis.
TICKS = 8
LOST_LADDER_LEGEND = "lost ladder: the next stakes are five times larger"
# Labels of levels closer than this are moved apart.
LABEL_GAP = 14
# An outline keeps at most this many runs of points (an even number, so that
# runs merge in pairs): more than the plot has pixel columns.
OUTLINE_RUNS = 1024
RUNNING_TOTAL_COLOR = "#d35400"


@dataclass
class Level:
    """A horizontal line across the plot, labelled at its right end."""
    y: float
    label: str
    color: str
    dash: str = "6 4"


def session_levels(balance, goal, loss_limit, currency):
    """A session's goal, start and loss limit, at the cents the strategy rounds them to:
    the amounts the player gave, and the balances they stand at."""
    start, goal, loss_limit = (round(value, 2) for value in (balance, goal, loss_limit))
    return [Level(start + goal, f"goal +{goal:.2f} {currency} ({start + goal:.2f})", "#1e8449"),
            Level(start, f"start {start:.2f}", "gray"),
            Level(start - loss_limit,
                  f"loss limit -{loss_limit:.2f} {currency} ({start - loss_limit:.2f})",
                  "#c0392b")]


class Outline:
    """A series of points in bounded memory, however long it grows.

    It keeps runs of `width` consecutive points, and of each run only its
    first, lowest, highest and last point, as the chart draws a pixel column;
    when the runs are more than OUTLINE_RUNS, each two merge into one and the
    width doubles.  Points come in the order of their x.
    """

    def __init__(self):
        self.width = 1
        self._runs = []  # [first, lowest, highest, last] points
        self._in_last = 0

    def add(self, x, y):
        point = (x, y)
        if self._runs and self._in_last < self.width:
            run = self._runs[-1]
            if y < run[1][1]:
                run[1] = point
            if y > run[2][1]:
                run[2] = point
            run[3] = point
            self._in_last += 1
            return
        self._runs.append([point, point, point, point])
        self._in_last = 1
        if len(self._runs) > OUTLINE_RUNS:
            # Every run but the new last one is full, and they pair up evenly.
            self._runs = [_merged(a, b) for a, b in zip(self._runs[:-1:2], self._runs[1::2])
                          ] + self._runs[-1:]
            self.width *= 2

    def points(self):
        kept = []
        for run in self._runs:
            kept += sorted(set(run))
        return kept


def _merged(a, b):
    return [a[0], min(a[1], b[1], key=lambda p: p[1]), max(a[2], b[2], key=lambda p: p[1]),
            b[3]]


@dataclass
class Bar:
    """A session at x: a line from its lowest to its highest balance, a dot at its end."""
    x: float
    low: float
    high: float
    end: float
    color: str


@dataclass
class Chart:
    title: str
    x_label: str
    currency: str
    # Each stretch is a list of (x, y) points drawn as one line.
    stretches: list
    subtitle: str = ""
    levels: list = field(default_factory=list)
    boundaries: list = field(default_factory=list)
    markers: list = field(default_factory=list)
    bars: list = field(default_factory=list)
    # (x, y) points of a second line, drawn on its own scale: a total over
    # many sessions would dwarf one session's balance.
    running_total: list = field(default_factory=list)
    # (shape, color, text) entries; shape "ring" (a marker's) or "dot".
    legend: list = field(default_factory=list)


def render_svg(chart):
    """The chart as SVG text."""
    points = [point for stretch in chart.stretches for point in stretch]
    points += [(bar.x, y) for bar in chart.bars for y in (bar.low, bar.high)]
    if not points:
        raise ValueError("a chart needs at least one point")
    label_room = max((len(level.label) for level in chart.levels), default=0) * CHAR_WIDTH
    plot_w, plot_h = WIDTH - LEFT - RIGHT - label_room, HEIGHT - TOP - BOTTOM
    x_lo, x_hi = _padded([x for x, _ in points + chart.running_total], lower_pad=False)
    y_lo, y_hi = _padded([y for _, y in points] + [level.y for level in chart.levels])

    def px(x):
        return LEFT + (x - x_lo) / (x_hi - x_lo) * plot_w

    def py(y):
        return TOP + (y_hi - y) / (y_hi - y_lo) * plot_h

    right, bottom = LEFT + plot_w, TOP + plot_h
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
        f'viewBox="0 0 {WIDTH} {HEIGHT}" font-family="sans-serif" font-size="12">',
        f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
        _text(WIDTH / 2, 22, chart.title, "middle", 'font-size="16" class="title"'),
    ]
    if chart.subtitle:
        parts.append(_text(WIDTH / 2, 42, chart.subtitle, "middle", 'fill="#444" class="subtitle"'))
    step = _nice_step(y_hi - y_lo)
    decimals = max(0, -math.floor(math.log10(step) + 1e-9))
    for tick in _ticks(y_lo, y_hi, step):
        y = py(tick)
        parts.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{right}" y2="{y:.1f}" '
                     f'stroke="#e4e4e4" class="grid"/>')
        parts.append(_text(LEFT - 6, y + 4, f"{tick:.{decimals}f} {chart.currency}", "end",
                           'class="y-tick"'))
    for tick in _ticks(x_lo, x_hi, _nice_step(x_hi - x_lo, whole=True)):
        x = px(tick)
        parts.append(f'<line x1="{x:.1f}" y1="{bottom}" x2="{x:.1f}" y2="{bottom + 5}" '
                     f'stroke="black"/>')
        parts.append(_text(x, bottom + 18, f"{tick:g}", "middle", 'class="x-tick"'))
    parts += [
        f'<line x1="{LEFT}" y1="{TOP}" x2="{LEFT}" y2="{bottom}" stroke="black"/>',
        f'<line x1="{LEFT}" y1="{bottom}" x2="{right}" y2="{bottom}" stroke="black"/>',
        _text(LEFT + plot_w / 2, bottom + 36, chart.x_label, "middle", 'class="x-label"'),
    ]
    for x in chart.boundaries:
        parts.append(f'<line x1="{px(x):.1f}" y1="{TOP}" x2="{px(x):.1f}" y2="{bottom}" '
                     f'stroke="#b9b9b9" stroke-width="0.6" class="boundary"/>')
    for level, label_y in zip(chart.levels, _spread([py(level.y) for level in chart.levels])):
        y = py(level.y)
        parts.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{right}" y2="{y:.1f}" '
                     f'stroke="{level.color}" stroke-dasharray="{level.dash}" class="level"/>')
        parts.append(_text(right + 6, label_y + 4, level.label, "start",
                           f'fill="{level.color}" class="level-label"'))
    for bar in chart.bars:
        x = px(bar.x)
        parts.append(f'<line x1="{x:.1f}" y1="{py(bar.low):.1f}" x2="{x:.1f}" '
                     f'y2="{py(bar.high):.1f}" stroke="#9cb8d6" stroke-width="1.2" class="bar"/>')
        parts.append(f'<circle cx="{x:.1f}" cy="{py(bar.end):.1f}" r="2.2" fill="{bar.color}" '
                     f'class="bar-end"/>')
    for stretch in chart.stretches:
        if stretch:
            line = " ".join(f"{x:.1f},{y:.1f}"
                            for x, y in _thinned([(px(x), py(y)) for x, y in stretch]))
            parts.append(f'<polyline points="{line}" fill="none" stroke="#1f6fb2" '
                         f'stroke-width="1.4" stroke-linejoin="round"/>')
    if chart.running_total:
        parts += _running_total(chart, px, right, plot_h)
    for x, y in chart.markers:
        parts.append(f'<circle cx="{px(x):.1f}" cy="{py(y):.1f}" r="4" fill="none" '
                     f'stroke="#c0392b" stroke-width="1.8" class="marker"/>')
    x = LEFT
    for shape, color, label in chart.legend:
        style = (f'fill="none" stroke="{color}" stroke-width="1.8" r="4"' if shape == "ring"
                 else f'fill="{color}" r="3"')
        parts.append(f'<circle cx="{x + 4}" cy="{HEIGHT - 14}" {style}/>')
        parts.append(_text(x + 13, HEIGHT - 10, label, "start",
                           f'fill="{color}" class="legend"'))
        x += 13 + len(label) * LEGEND_CHAR_WIDTH + 18
    parts += ["</svg>", ""]
    return "\n".join(parts)


def _running_total(chart, px, right, plot_h):
    """The running total's line and its scale's ticks, signed, in its colour."""
    lo, hi = _padded([y for _, y in chart.running_total])

    def py(y):
        return TOP + (hi - y) / (hi - lo) * plot_h

    step = _nice_step(hi - lo)
    decimals = max(0, -math.floor(math.log10(step) + 1e-9))
    parts = [_text(right - 4, py(tick) - 3, f"{tick:+.{decimals}f} {chart.currency}", "end",
                   f'fill="{RUNNING_TOTAL_COLOR}" class="total-tick"')
             for tick in _ticks(lo, hi, step)]
    line = " ".join(f"{x:.1f},{y:.1f}" for x, y in _thinned(
        [(px(x), py(y)) for x, y in chart.running_total]))
    parts.append(f'<polyline points="{line}" fill="none" stroke="{RUNNING_TOTAL_COLOR}" '
                 f'stroke-width="1.6" stroke-dasharray="5 2" class="running-total"/>')
    return parts


def _padded(values, lower_pad=True):
    lo, hi = min(values), max(values)
    if hi == lo:
        lo, hi = lo - 1, hi + 1
    pad = (hi - lo) * PAD
    return (lo - pad if lower_pad else lo), hi + pad


def _spread(ys):
    """The label heights for lines at `ys`: as near to each as LABEL_GAP allows."""
    order = sorted(range(len(ys)), key=lambda i: ys[i])
    placed = list(ys)
    for before, after in zip(order, order[1:]):
        placed[after] = max(placed[after], placed[before] + LABEL_GAP)
    return placed


def _nice_step(span, whole=False):
    """A step of 1, 2, 2.5 or 5 times a power of ten giving at most TICKS ticks."""
    raw = span / TICKS
    power = 10 ** math.floor(math.log10(raw))
    step = next(m * power for m in (1, 2, 2.5, 5, 10) if m * power >= raw)
    return max(1, round(step)) if whole else step


def _ticks(lo, hi, step):
    first = math.ceil(lo / step - 1e-9)
    last = math.floor(hi / step + 1e-9)
    return [k * step for k in range(first, last + 1)]


def _thinned(pixels):
    """Of the points that fall in one pixel column, only the first, the lowest,
    the highest and the last: the line looks the same, and a record of many
    thousand spins does not make a chart of megabytes."""
    kept, column = [], []
    for point in pixels:
        if column and int(point[0]) != int(column[0][0]):
            kept += _column_outline(column)
            column = []
        column.append(point)
    return kept + _column_outline(column)


def _column_outline(column):
    def height(i):
        return column[i][1]
    indexes = range(len(column))
    kept = {0, len(column) - 1, min(indexes, key=height), max(indexes, key=height)}
    return [column[i] for i in sorted(kept)]


def _text(x, y, text, anchor, extra=""):
    return f'<text x="{x:.1f}" y="{y:.1f}" text-anchor="{anchor}" {extra}>{escape(text)}</text>'
