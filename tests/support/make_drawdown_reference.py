#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Exact reference for the maximum drawdown: every sequence of n <= 16
trials enumerated with rational balances (Python's fractions), nothing
shared with the program's arithmetic.

Writes, for each case:
  case <sizing> <W> <n> <b> <r> <X>
  limit <P(MDD >= X)>
  loss <P(balance <= (1 - X) start after some trial)>
  bound <level> <smallest MDD value m with P(MDD <= m) >= level, percent>
  mdd <wins> <losses> <MDD value, percent> <P(MDD >= value)>
    (one line per value the MDD takes; wins and losses since the peak at
    the deepest point of one sequence that has it)
Numbers with 30 significant digits. Run:
  /usr/bin/python3 tests/support/make_drawdown_reference.py > tests/stats/data/drawdown_reference.tsv
"""
from decimal import Decimal, getcontext
from fractions import Fraction as F

getcontext().prec = 30

CASES = [
    # sizing, W, n, b, r (percent), X (percent)
    ("fraction", "50", 16, "2", "1", "10"),
    ("fraction", "45", 14, "1.25", "20", "36"),  # one win and one loss: exactly the start
    ("fraction", "30", 16, "3", "5", "20"),
    ("fraction", "62.5", 13, "0.8", "12.5", "30"),
    ("fraction", "99.9", 9, "0.01", "99.99", "99.9"),
    ("fraction", "40", 12, "0.5", "99.99", "50"),  # bounds next to 100 %, written alike
    ("fixed", "45", 16, "1.5", "1", "3"),  # a limit of exactly three losses
    ("fixed", "60", 15, "0.5", "10", "25"),
    ("fixed", "50", 12, "1", "30", "50"),  # past the starting balance
    ("fixed", "33.3", 16, "2.25", "4", "9"),
    # A small payoff: the drawdown just shallower than a try lies at other
    # counts, one more win than the try's depth rounds to.
    ("fixed", "50", 10, "0.2", "1", "20"),
    ("fraction", "55", 16, "0.25", "1", "20"),
    ("fixed", "0", 5, "1.5", "10", "20"),
    ("fraction", "100", 6, "1.5", "10", "20"),
    ("fixed", "50", 1, "2", "1", "1"),
    ("fraction", "50", 0, "2", "1", "10"),
]
LEVELS = ["0.5", "0.9", "0.95", "0.99", "0.999"]


def text(x):
    return str(Decimal(x.numerator) / Decimal(x.denominator))


def run(sizing, W, n, b, r, X):
    print("\t".join(["case", sizing, W, str(n), b, r, X]))
    p = F(W) / 100
    q = 1 - p
    b, r, X = F(b), F(r) / 100, F(X) / 100
    win = 1 + b * r if sizing == "fraction" else b * r
    loss = 1 - r if sizing == "fraction" else -r
    mdds = {}  # value -> [probability, wins, losses]
    limit_hit = F(0)
    loss_hit = F(0)

    def drawdown(balance, peak):
        return 1 - balance / peak if sizing == "fraction" else peak - balance

    def dfs(k, prob, balance, peak, a, c, worst, worst_ac, hit_floor):
        nonlocal limit_hit, loss_hit
        if k == n:
            entry = mdds.setdefault(worst, [F(0), worst_ac[0], worst_ac[1]])
            entry[0] += prob
            if worst >= X:
                limit_hit += prob
            if hit_floor:
                loss_hit += prob
            return
        for won in (True, False):
            pr = prob * (p if won else q)
            if pr == 0:
                continue
            if sizing == "fraction":
                nb = balance * (win if won else loss)
            else:
                nb = balance + (win if won else loss)
            na, nc = (a + 1, c) if won else (a, c + 1)
            npeak = peak
            if nb >= peak:
                npeak, na, nc = nb, 0, 0
            d = drawdown(nb, npeak)
            nworst, nac = (d, (na, nc)) if d > worst else (worst, worst_ac)
            floor = hit_floor or nb <= 1 - X
            dfs(k + 1, pr, nb, npeak, na, nc, nworst, nac, floor)

    dfs(0, F(1), F(1), F(1), 0, 0, F(0), (0, 0), False)
    values = sorted(mdds)
    print("limit\t" + text(limit_hit))
    print("loss\t" + text(loss_hit))
    for level in LEVELS:
        below = F(0)
        for v in values:
            below += mdds[v][0]
            if below >= F(level):
                print("bound\t%s\t%s" % (level, text(v * 100)))
                break
    above = F(1)
    for v in values:
        prob, a, c = mdds[v]
        print("mdd\t%d\t%d\t%s\t%s" % (a, c, text(v * 100), text(above)))
        above -= prob


for case in CASES:
    run(*case)
