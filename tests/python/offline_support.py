"""What the offline tests share: the run in plain Python, seeded runs, stand-in
random modules, and where the shared generator stands."""
import random
import types

import support  # noqa: F401  (the module path)
import Vantor

WINNING_NUMBERS = [8, 11, 17, 20, 27, 30, 31, 34]
PROG = [1, 1, 1, 1, 2, 2, 3, 4, 5, 6, 8, 10, 13, 17, 22, 29, 37, 48, 62, 80, 104, 134, 173,
        224, 290, 375, 485]


def reference_simulator(base_unit, initial_balance, goal, max_loss):
    """The run in plain Python, drawing from Vantor's `random` as it is at each spin."""
    initial_balance = round(initial_balance, 2)
    balance = initial_balance
    max_loss = round(max_loss, 2)
    goal = round(goal, 2)
    index = 0
    bet_amount = round(8 * base_unit * PROG[index], 2)
    while (balance - bet_amount >= initial_balance - max_loss
           and balance < initial_balance + goal):
        balance = balance - round(bet_amount, 2)
        balance = round(balance, 2)
        result = Vantor.random.randint(0, 36)
        if result in WINNING_NUMBERS:
            balance = balance + 36 * base_unit * PROG[index]
            balance = round(balance, 2)
            index = 0
        else:
            index = index + 1
            if index == len(PROG):
                index = 0
        bet_amount = round(8 * base_unit * PROG[index], 2)
    if balance >= initial_balance + goal:
        return "yes"
    elif balance - bet_amount < initial_balance - max_loss:
        return "no"


def seeded_run(seed, simulator, args):
    random.seed(seed)
    result = simulator(*args)
    return result, random.getstate()


def stand_in(randint):
    module = types.ModuleType("random")
    module.randint = randint
    return module


# 2**16 blocks of 624 words: half a second of native draws, which an
# interrupt sent a millisecond into the call never comes near.
SEARCHED_BLOCKS = 2**16


def words_drawn(seed, state):
    """How many 32-bit words the generator seeded with `seed` has given in
    `state`, or None when it is not in the first SEARCHED_BLOCKS blocks.

    Seeded, its words are block 0 and its index 624; each getrandbits(32 * 624)
    gives the next block whole, and the index says how much of it is given."""
    words, index = state[1][:-1], state[1][-1]
    generator = random.Random(seed)
    for block in range(SEARCHED_BLOCKS):
        if generator.getstate()[1][:-1] == words:
            return (block - 1) * 624 + index
        generator.getrandbits(32 * 624)
    return None
