"""A small self-made SVG line chart of a balance series."""

from xml.sax.saxutils import escape

WIDTH, HEIGHT = 720, 360
LEFT, RIGHT, TOP, BOTTOM = 70, 20, 40, 45


def render_svg(title, xs, ys, baseline):
    """The chart as SVG text: axes, the series as a polyline, a dashed baseline."""
    if not xs or len(xs) != len(ys):
        raise ValueError("a chart needs as many x values as y values, at least one")
    x_lo, x_hi = _span(xs)
    y_lo, y_hi = _span([*ys, baseline])
    plot_w, plot_h = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM

    def px(x):
        return LEFT + (x - x_lo) / (x_hi - x_lo) * plot_w

    def py(y):
        return TOP + (y_hi - y) / (y_hi - y_lo) * plot_h

    points = " ".join(f"{px(x):.1f},{py(y):.1f}" for x, y in zip(xs, ys))
    x_axis_y, base_y = TOP + plot_h, py(baseline)
    return "\n".join([
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
        f'font-family="sans-serif" font-size="12">',
        f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
        f'<text x="{WIDTH / 2}" y="24" text-anchor="middle" font-size="16">{escape(title)}</text>',
        f'<line x1="{LEFT}" y1="{TOP}" x2="{LEFT}" y2="{x_axis_y}" stroke="black"/>',
        f'<line x1="{LEFT}" y1="{x_axis_y}" x2="{LEFT + plot_w}" y2="{x_axis_y}" stroke="black"/>',
        _label(LEFT - 6, TOP + 4, y_hi, "end"),
        _label(LEFT - 6, x_axis_y + 4, y_lo, "end"),
        _label(LEFT, x_axis_y + 18, x_lo, "middle"),
        _label(LEFT + plot_w, x_axis_y + 18, x_hi, "middle"),
        f'<text x="{LEFT + plot_w / 2}" y="{HEIGHT - 8}" text-anchor="middle">spin</text>',
        f'<line x1="{LEFT}" y1="{base_y:.1f}" x2="{LEFT + plot_w}" y2="{base_y:.1f}" '
        f'stroke="gray" stroke-dasharray="6 4"/>',
        _label(LEFT + plot_w, base_y - 6, f"start {baseline:g}", "end"),
        f'<polyline points="{points}" fill="none" stroke="#1f6fb2" stroke-width="1.5"/>',
        "</svg>",
        "",
    ])


def _span(values):
    lo, hi = min(values), max(values)
    return (lo, hi) if hi > lo else (lo - 1, hi + 1)


def _label(x, y, value, anchor):
    text = f"{value:g}" if isinstance(value, (int, float)) else escape(value)
    return f'<text x="{x:.1f}" y="{y:.1f}" text-anchor="{anchor}">{text}</text>'
