"""How the demo host builds a stake from the table's chips, exact to the cent.

Two plan shapes, as a table may offer: chip counts (click each chip so many
times), or chips followed by presses of the double button, which doubles
everything already on the table.
"""


def to_cents(amount):
    """Money as a whole number of cents; ValueError for a fraction of a cent."""
    cents = round(amount * 100)
    if abs(amount * 100 - cents) > 1e-6:
        raise ValueError(f"{amount!r} is not a whole number of cents")
    return cents


def chip_counts(chips, amount):
    """A dict chip -> clicks, largest chip first, summing exactly to `amount`."""
    remaining = to_cents(amount)
    counts = {}
    for chip in sorted(chips, key=to_cents, reverse=True):
        count, remaining = divmod(remaining, to_cents(chip))
        if count:
            counts[chip] = count
    if remaining:
        raise ValueError(f"{amount!r} cannot be built from the chips {list(chips)}")
    return counts


def chips_and_doubles(chips, amount):
    """Lists (chips, doubles) of equal length: place chips[i], then press double doubles[i] times.

    The amount is split greedily into terms chip * 2**presses, each the largest
    chip that fits doubled as often as it still fits.  Placing the terms from
    the most presses to the fewest lets later presses serve earlier chips.
    """
    remaining = to_cents(amount)
    by_value = sorted(chips, key=to_cents, reverse=True)
    terms = []
    while remaining > 0:
        chip = next((c for c in by_value if to_cents(c) <= remaining), None)
        if chip is None:
            raise ValueError(f"{amount!r} cannot be built from the chips {list(chips)}")
        presses = (remaining // to_cents(chip)).bit_length() - 1
        terms.append((presses, chip))
        remaining -= to_cents(chip) << presses
    terms.sort(key=lambda term: term[0], reverse=True)
    doubles = [p - q for (p, _), (q, _) in zip(terms, terms[1:])]
    doubles.extend(p for p, _ in terms[-1:])
    return [chip for _, chip in terms], doubles
