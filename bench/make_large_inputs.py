#!/usr/bin/env python3
"""Writes the large inputs of outputs_bench into FOLDER (default: the
current folder): types300.txt, a 300 x 300 discrete table with premating
numbers and some assortment, pairs200000.csv, a format 4 file of 200,000
rows, and, with --huge, types2000.txt, a 2000 x 2000 table (8 MB).
Fixed seeds: the same files every time."""
import os
import random
import sys


def discrete(types, path, seed):
    r = random.Random(seed)
    with open(path, "w") as f:
        f.write("#format\n0\n# number of types\n%d\n" % types)
        f.write("#premating males\n" + " ".join(str(r.randint(20, 60)) for _ in range(types)) + "\n")
        f.write("#premating females\n" + " ".join(str(r.randint(20, 60)) for _ in range(types)) + "\n")
        f.write("#matings\n")
        for i in range(types):
            f.write(" ".join(str(r.randint(0, 3) + (8 if i == j else 0)) for j in range(types)) + "\n")


def continuous(rows, path, seed):
    r = random.Random(seed)
    with open(path, "w") as f:
        f.write("#format,,,\n4,,,\n#trait,wing length,mm\n#samples,population,mated pairs\n#\n")
        f.write("Pop Fem,Pop Males,Mat Fem,Mat Male\n")
        for _ in range(rows):
            female = r.gauss(10, 1)
            male = 0.5 * (female - 10) + r.gauss(9, 0.9)
            f.write("%.3f,%.3f,%.3f,%.3f\n" % (r.gauss(10, 1.1), r.gauss(9, 1), female, male))


def main():
    args = [a for a in sys.argv[1:] if a != "--huge"]
    folder = args[0] if args else "."
    os.makedirs(folder, exist_ok=True)
    discrete(300, os.path.join(folder, "types300.txt"), 1)
    continuous(200000, os.path.join(folder, "pairs200000.csv"), 2)
    if "--huge" in sys.argv:
        discrete(2000, os.path.join(folder, "types2000.txt"), 3)


if __name__ == "__main__":
    main()
