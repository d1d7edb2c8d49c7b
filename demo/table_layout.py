"""The areas of a European roulette layout the demo table accepts chips on.

An area is a tuple: the kind, then its target as the host's click operations
name it, e.g. ("dozen", 2), ("corner", 8) or ("split", 8, 11).
"""

# Total return per unit staked, the stake included (even 1:1 ... single 35:1).
RETURN_PER_UNIT = {
    "low": 2, "high": 2, "dozen": 3, "six": 6,
    "corner": 9, "street": 12, "split": 18, "number": 36,
}


def area_numbers(area):
    """The winning numbers of an area; ValueError for one not on the layout."""
    kind, *target = area
    numbers = _NUMBERS_OF[kind](*target) if kind in _NUMBERS_OF else None
    if not numbers:
        raise ValueError(f"no area {area!r} on the layout")
    return numbers


def winnings(area, cents, number):
    """What a stake of `cents` on `area` returns when `number` comes up."""
    if number in area_numbers(area):
        return cents * RETURN_PER_UNIT[area[0]]
    return 0


def describe(area):
    """Short text for an area, e.g. "sixline 19-24" or "corner 8/9/11/12"."""
    numbers = sorted(area_numbers(area))
    contiguous = len(numbers) > 2 and numbers[-1] - numbers[0] == len(numbers) - 1
    text = f"{numbers[0]}-{numbers[-1]}" if contiguous else "/".join(map(str, numbers))
    return f"{_TITLES[area[0]]} {text}"


def _dozen(d):
    return frozenset(range(12 * d - 11, 12 * d + 1)) if d in (1, 2, 3) else None


def _sixline(b):
    return frozenset(range(3 * b - 2, 3 * b + 4)) if 1 <= b <= 11 else None


def _street(s):
    return frozenset(range(3 * s - 2, 3 * s + 1)) if 1 <= s <= 12 else None


def _corner(c):
    # The base is the square's lowest number and cannot stand in the right-hand column.
    if 1 <= c <= 32 and c % 3 != 0:
        return frozenset((c, c + 1, c + 3, c + 4))
    return None


def _split(a, b):
    low, high = sorted((a, b))
    beside = high - low == 1 and low % 3 != 0
    above = high - low == 3
    with_zero = low == 0 and high in (1, 2, 3)
    if 0 <= low and high <= 36 and (beside or above or with_zero):
        return frozenset((a, b))
    return None


def _number(n):
    return frozenset((n,)) if 0 <= n <= 36 else None


_TITLES = {
    "low": "Low", "high": "High", "dozen": "dozen", "six": "sixline",
    "corner": "corner", "street": "street", "split": "split", "number": "number",
}

_NUMBERS_OF = {
    "low": lambda: frozenset(range(1, 19)),
    "high": lambda: frozenset(range(19, 37)),
    "dozen": _dozen,
    "six": _sixline,
    "corner": _corner,
    "street": _street,
    "split": _split,
    "number": _number,
}
