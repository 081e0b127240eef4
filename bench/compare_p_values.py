#!/usr/bin/env python3
"""The randomization p-values of two engine summaries of the same input, side
by side: how many differ, and the largest difference in units of the standard
error of the difference of two independent estimates (binomial, from the
iterations the summaries name), after taking off the 1e-4 that the printed
digits can account for.

    bench/compare_p_values.py BEFORE.out AFTER.out
"""
import math
import sys


def parse(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    iterations = None
    for line in lines:
        if line.startswith("-numiter\t"):
            iterations = int(line.split("\t")[1])
    values, section = {}, None
    for line in lines:
        fields = line.split("\t")
        if line.startswith("Pair\tCount"):
            section = "pair"
        elif line.startswith("Test\tG"):
            section = "test"
        elif section == "pair" and len(fields) == 12 and " x " in fields[0]:
            for name, column in (("PTI", 4), ("PSI", 7), ("PSS", 10)):
                values[(fields[0], name)] = (float(fields[column]), True)
        elif section == "test" and len(fields) == 6:
            values[(fields[0], "randomization")] = (float(fields[4]), False)
        elif section == "test" and not line.strip():
            section = None
    return values, iterations


def main():
    before, n = parse(sys.argv[1])
    after, _ = parse(sys.argv[2])
    worst, differ = (0.0, None, 0.0, 0.0), 0
    for key, (a, two_sided) in before.items():
        b = after[key][0]
        differ += a != b
        p = (a + b) / 2
        if two_sided:  # twice the smaller tail
            tail = min(max(p / 2, 1 / n), 0.5)
            se = math.sqrt(2) * 2 * math.sqrt(tail * (1 - tail) / n)
        else:
            q = min(max(p, 1 / n), 1 - 1 / n)
            se = math.sqrt(2 * q * (1 - q) / n)
        z = max(0.0, abs(a - b) - 1e-4) / se
        if z > worst[0]:
            worst = (z, key, a, b)
    print(f"{len(before)} p-values, {differ} differ; largest difference {worst[0]:.2f} standard errors "
          f"({worst[1]}: {worst[2]} and {worst[3]}), {n} iterations")


if __name__ == "__main__":
    main()
