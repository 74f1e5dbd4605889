#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the reference values the accuracy tests read (tests/stats/data/).

Every figure is computed at 60 significant digits or more with mpmath, from
the inputs as exact decimals:
  tail     P(a losing run of L or more in n trials) and its complement, by
           inclusion-exclusion over the number of runs that fit, at a working
           precision raised by the size of the largest term (the sum cancels),
           and kept only where a second pass at 40 more digits agrees to 62;
  moments  mean and standard deviation of the longest run, from the whole
           distribution by the recurrence at 80 digits (n <= 3000 only).
Run it with Debian's python3-mpmath (python3-gmpy2 makes it much faster):
  /usr/bin/python3 tests/support/make_reference.py > tests/stats/data/run_reference.tsv
"""
import math
import sys

import mpmath
from mpmath import mp, mpf

WINS = ["0.001", "0.03", "0.06", "0.5", "1", "5", "10", "25", "29.74", "45", "50",
        "60", "75", "90", "95", "99", "99.9", "99.9997"]
TRIALS = [1, 2, 3, 7, 20, 50, 100, 500, 1000, 5000, 10000, 78062, 100000]
# The inputs the audit named, (W, n, L).
NAMED = [("50", 100000, 52), ("50", 100000, 53), ("50", 100000, 54), ("50", 100000, 55),
         ("75", 100000, 26), ("29.74", 78062, 87), ("0.5", 500, 19), ("0.000001", 100000, 1),
         ("99.9997", 100000, 1), ("0.03", 100000, 4000), ("99", 1, 1),
         # Rare wins: the lower tail, where runs of L are common and P(no run)
         # is tiny, on both sides of p (L + 1) = 1.
         ("0.02", 100000, 2000), ("0.02", 100000, 3000), ("0.02", 100000, 5001),
         ("0.02", 100000, 6000), ("0.07", 100000, 1500), ("0.07", 100000, 2000),
         ("0.07", 100000, 3000),
         # Rare wins with p (L + 1) < 1 and P(no run) between 1e-14 and 1e-6.
         ("0.001", 100000, 10500), ("0.001", 100000, 12000), ("0.001", 100000, 15000),
         ("0.5", 100000, 150), ("0.5", 100000, 180), ("1", 100000, 70), ("1", 100000, 90)]
# The moments need the whole distribution, one recurrence per length: a
# wider grid of W and, where that stays quick, of n.
MORE_MOMENT_WINS = ["0.1", "0.25", "2", "3.5", "7.5", "15", "20", "33.3", "40", "55", "65",
                    "70", "80", "85", "97", "99.5"]
MOMENT_TRIALS = [1, 2, 3, 4, 5, 7, 9, 12, 20, 35, 50, 100, 200, 350, 500, 750, 1000, 1500, 3000]
MOST_TERMS = 3000
MOST_DIGITS = 1500
# Below this a value is written as 0: far below the smallest double.
VANISHING = mpf(10) ** -330


def log10_term(m, a, k):
    """log10 of m^k C(a, k), or -inf when it is 0."""
    if a < k or m == 0:
        return -math.inf
    return k * math.log10(m) + (math.lgamma(a + 1) - math.lgamma(k + 1) - math.lgamma(a - k + 1)) / math.log(10)


def tail(win, n, L, digits):
    """(atLeast, none) at `digits` working digits. With S the sum over
    k >= 1 of (-1)^(k+1) m^k [C(n - kL, k) - q^L C(n - (k+1)L, k)],
    atLeast = q^L + S and none = (1 - q^L) - S: each formed on its own, so
    neither is a difference from 1."""
    mp.dps = digits
    p = mpf(win) / 100
    q = (100 - mpf(win)) / 100
    qL = q ** L
    m = p * qL
    s = mpf(0)
    for k in range(1, n // (L + 1) + 1):
        whole = mpmath.binomial(n - k * L, k) if n - k * L >= k else 0
        shifted = mpmath.binomial(n - (k + 1) * L, k) if n - (k + 1) * L >= k else 0
        s -= (-m) ** k * (whole - qL * shifted)
    return qL + s, (1 - qL) - s


def reference_tail(win, n, L):
    p = float(win) / 100
    q = (100 - float(win)) / 100
    if q == 0 or p == 0 or L > n:
        return None  # the engine's own special cases; exact by inspection
    if n // (L + 1) > MOST_TERMS:
        return None
    m = p * q ** L
    # none <= exp(-m (n - L)) and <= exp(-q^L floor(n / L)): below 1e-343 it is 0.
    if max(m * (n - L), q ** L * (n // L)) >= 790:
        return (mpf(1), mpf(0))
    biggest = max([0.0] + [log10_term(m, n - k * L, k) for k in range(1, n // (L + 1) + 1)])
    if biggest > MOST_DIGITS:
        return None
    digits = int(80 + biggest)
    while digits <= 2 * MOST_DIGITS:
        a = tail(win, n, L, digits)
        b = tail(win, n, L, digits + 40)
        mp.dps = digits + 40
        if all((y != 0 and abs(x - y) <= abs(y) * mpf(10) ** -62)
               or max(abs(x), abs(y)) < VANISHING for x, y in zip(a, b)):
            return tuple(0 if abs(y) < VANISHING else y for y in b)
        digits *= 2
    return None


def moments(win, n):
    mp.dps = 80
    p = mpf(win) / 100
    q = (100 - mpf(win)) / 100
    at_least = []
    for L in range(1, n + 1):
        m = p * q ** L
        t = [mpf(1)] * L + [1 - q ** L]
        for j in range(L + 1, n + 1):
            t.append(t[j - 1] - m * t[j - L - 1])
        a = 1 - t[n]
        if a < mpf(10) ** -40:
            break
        at_least.append(a)
    mean = sum(at_least)
    exactly = [1 - at_least[0]] + [at_least[i] - (at_least[i + 1] if i + 1 < len(at_least) else 0)
                                   for i in range(len(at_least))]
    var = sum((i - mean) ** 2 * e for i, e in enumerate(exactly))
    return mean, mpmath.sqrt(var)


def lengths(win, n):
    p = float(win) / 100
    q = (100 - float(win)) / 100
    if p == 0 or q == 0:
        return []
    width = max(1.0, 1 / -math.log(q))
    middle = math.log(max(n * p, 1)) * width
    picks = {1, n, 2, n - 1}
    for s in (-4, -3, -2.5, -2, -1.5, -1, 0, 1, 3, 8, 20):
        picks.add(int(round(middle + s * width)))
    return sorted(L for L in picks if 1 <= L <= n)


def main(tails_only=False):
    out = sys.stdout
    out.write("# kind\twin\ttrials\tlength\tat_least\tnone  |  moments\twin\ttrials\tmean\tsd\n")
    cases = [(w, n, L) for w in WINS for n in TRIALS for L in lengths(w, n)] + NAMED
    for win, n, L in cases:
        r = reference_tail(win, n, L)
        if r is None:
            continue
        mp.dps = 60
        out.write(f"tail\t{win}\t{n}\t{L}\t{mpmath.nstr(r[0], 30)}\t{mpmath.nstr(r[1], 30)}\n")
        out.flush()
    for win in [] if tails_only else WINS + MORE_MOMENT_WINS:
        for n in MOMENT_TRIALS:
            if n > 500 and float(win) < 5 or n > 1000 and float(win) < 25:
                continue  # the distribution is thousands of lengths long
            mean, sd = moments(win, n)
            mp.dps = 60
            out.write(f"moments\t{win}\t{n}\t{mpmath.nstr(mean, 30)}\t{mpmath.nstr(sd, 30)}\n")
            out.flush()


if __name__ == "__main__":
    main(tails_only="--tails-only" in sys.argv)
