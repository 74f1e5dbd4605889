#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tumblestat developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference values for stats/math/elementary.h, to 30 significant digits.

Each argument is a short decimal; the reference is the function at the
80-bit value that decimal reads as (the nearest with a 64-bit significand),
so the table holds what a correct 80-bit routine would return before its
own rounding. Run with Debian's python3-mpmath:
    python3 tests/support/make_elementary_reference.py > tests/stats/data/elementary_reference.tsv
"""
from mpmath import mp, mpf, exp, expm1, log, log1p, cos, sin, pi, nstr

ARGUMENTS = {
    "exp": ["0", "1e-30", "-1e-20", "1e-5", "0.1", "-0.1", "0.34657", "-0.34658", "0.5", "1",
            "-1", "2.5", "-7.25", "10", "-23.5", "50.125", "-69.07755", "100", "-300",
            "700.5", "-700.5", "1000", "-5000", "11000", "-11000"],
    "expm1": ["1e-30", "-1e-25", "1e-12", "-3e-9", "1e-4", "-0.001", "0.01", "-0.05", "0.2",
              "-0.2", "0.3465", "-0.3466", "0.35", "-0.35", "1", "-1", "5", "-20", "40"],
    "log": ["1e-4000", "1e-300", "1e-20", "0.001", "0.1", "0.5", "0.70710678", "0.9",
            "0.999999", "1", "1.000001", "1.1", "1.4142", "2", "3", "10", "12345.678",
            "1e20", "1e300", "1e4000"],
    "log1p": ["-0.999", "-0.5", "-0.29", "-0.289", "-0.1", "-0.01", "-1e-6", "-1e-20",
              "1e-25", "1e-9", "0.001", "0.015", "0.1", "0.2899", "0.29", "0.5", "1", "99",
              "1e10"],
}
# UnitRoot(k, n): cos and sin of 2 pi k / n.
ROOTS = [(0, 8), (1, 8), (1, 16), (3, 16), (5, 16), (7, 16), (9, 16), (11, 16), (13, 16),
         (15, 16), (1, 262144), (65535, 262144), (65537, 262144), (131071, 262144),
         (200003, 262144), (262143, 262144), (1, 3), (2, 3), (7, 30), (100001, 200003)]


def as80(text):
    mp.prec = 64  # the 80-bit format's significand, rounding to nearest
    value = mpf(text)
    mp.prec = 300
    return value


def main():
    print("# function\targument\tvalue (30 digits)")
    for name, arguments in ARGUMENTS.items():
        f = {"exp": exp, "expm1": expm1, "log": log, "log1p": log1p}[name]
        for text in arguments:
            mp.prec = 300
            print(f"{name}\t{text}\t{nstr(f(as80(text)), 30)}")
    mp.prec = 300
    for k, n in ROOTS:
        angle = 2 * pi * k / n
        print(f"cos\t{k}/{n}\t{nstr(cos(angle), 30)}")
        print(f"sin\t{k}/{n}\t{nstr(sin(angle), 30)}")


if __name__ == "__main__":
    main()
