#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""The balance's percentiles in win counts: for each W and k, the smallest w
with P(Binomial(k, W/100) <= w) >= 5, 25, 50, 75 and 95 %.

Decided in exact integers (the probabilities' sums with a common
denominator against the level), ties included: nothing in common with the
program's arithmetic. Run with Debian's python3:
    python3 tests/support/make_binomial_reference.py > tests/stats/data/binomial_reference.tsv
"""
LEVELS = (5, 25, 50, 75, 95)

# k spread over 1..100000 at W 50, odd and even, many odd where the median
# is exactly one half.
HALF = sorted(set(list(range(1, 41)) + [
    49, 50, 51, 99, 100, 101, 255, 256, 257, 999, 1000, 1001, 1023, 2047, 4095, 4097, 9999,
    10000, 10001, 18999, 19001, 20001, 24999, 30303, 33333, 41011, 50001, 55555, 65535, 65537,
    77777, 88889, 99001, 99103, 99225, 99487, 99999, 100000]))
OTHERS = {
    "45": [1, 2, 10, 999, 10000, 77777, 100000],
    "10.5": [1, 7, 100, 5001, 100000],
    "99.5": [1, 3, 200, 10000, 99999],
    "0.5": [1, 50, 1000, 100000],
    "5": [1, 2, 20, 30001],
    "75": [1, 4, 1001, 65536],
}


def exact(win, k):
    """Percentiles of Binomial(k, W/100), exactly: with W/100 = a/D and
    r = D - a, the sum of C(k, i) a^i r^(k - i) against the level times D^k."""
    whole_part, _, fraction = win.partition(".")
    D = 10 ** (len(fraction) + 2)
    a = int(whole_part + fraction)
    r = D - a
    whole = D ** k
    out, total, term, i = [], 0, r ** k, 0
    for level in LEVELS:
        while 100 * total < level * whole:
            total += term
            term = term * a * (k - i) // ((i + 1) * r) if i < k else 0
            i += 1
        out.append(i - 1)
    return out


def main():
    print("# win\ttrials\t" + "\t".join(f"p{level}" for level in LEVELS))
    for k in HALF:
        print("50\t%d\t%s" % (k, "\t".join(map(str, exact("50", k)))))
    for win, ks in OTHERS.items():
        for k in ks:
            print("%s\t%d\t%s" % (win, k, "\t".join(map(str, exact(win, k)))))


if __name__ == "__main__":
    main()
