#!/usr/bin/python3
"""Independent reference for the engine's joint indices and their bootstrap.

For a few tables, from the definitions alone: the pair indices PSI and PTI,
the joint isolation indices I_PSI and I_PTI, the asymmetry index of every two
types found in both sexes, each type's relative mating success, and for each
of them the spread over bootstrap tables (numpy's multinomial draws of the
table's n matings with the observed pair frequencies): the standard
deviation and the 2.5% and 97.5% points (numpy's linear interpolation
between order statistics). Beside each spread, its Monte Carlo error for one
replicate, from the spread of the same figure over batches of replicates:
a figure estimated from N replicates has an error of about that over sqrt(N).
Writes tests/data/engine/joint_reference.tsv, which the C++ unit tests read.

Run by hand after changing a definition, with Debian's numpy:

    apt-get install -y python3-numpy
    /usr/bin/python3 tests/reference/joint_reference.py

Definitions (the engine's summary and the guide state the same):
    PSI_ij = f_ij / (f_i. f_.j), PTI_ij = f_ij / (p_i q_j)
    I = (L - U) / (L + U), L and U the mean index of the like and of the
        unlike pairs, over the pairs where the index is defined; like pairs
        are a female and a male type of the same number in the file, and a
        file with unequal numbers of female and male types has none
    A(a, b) = (PSI_ab - PSI_ba) / (PSI_ab + PSI_ba)
    W_i = (f_i. / p_i) / max_k (f_k. / p_k), the same for males

Lines of the fixture, tab-separated:
    table   CASE K1 K2 COUNTS FEMALE_PREMATING MALE_PREMATING FEMALE_TYPES MALE_TYPES FILE_K1 FILE_K2
    figure  CASE NAME VALUE SE LOW HIGH SE_ERROR LOW_ERROR HIGH_ERROR
The errors are those of one replicate (divide by sqrt(replicates));
"-" stands for none, "nan" for a figure not defined.
"""

import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "engine", "joint_reference.tsv")
REPLICATES = 400_000
BATCHES = 40


class Case:
    def __init__(self, name, K1, K2, counts, females=None, males=None, female_types=None, male_types=None,
                 file_K1=None, file_K2=None):
        self.name, self.K1, self.K2 = name, K1, K2
        self.counts = np.array(counts, dtype=np.int64)
        self.females, self.males = females, males
        self.female_types = female_types if female_types is not None else list(range(K1))
        self.male_types = male_types if male_types is not None else list(range(K2))
        self.file_K1 = file_K1 if file_K1 is not None else K1
        self.file_K2 = file_K2 if file_K2 is not None else K2
        n = self.counts.sum()
        table = self.counts.reshape(K1, K2)
        if females is None:
            self.p, self.q = table.sum(axis=1) / n, table.sum(axis=0) / n
        else:
            self.p = np.array(females, float) / sum(females)
            self.q = np.array(males, float) / sum(males)
        self.n = n

    def like(self):
        """Mask of the like pairs, row by row."""
        mask = np.zeros((self.K1, self.K2), dtype=bool)
        if self.file_K1 != self.file_K2:
            return mask
        for i, a in enumerate(self.female_types):
            for j, b in enumerate(self.male_types):
                mask[i, j] = a == b
        return mask

    def names(self):
        out = ["I_PSI", "I_PTI"]
        rows = self.like_rows()
        for a in range(len(rows)):
            for b in range(a + 1, len(rows)):
                out.append("A(T%d,T%d)" % (self.female_types[rows[a][0]] + 1, self.female_types[rows[b][0]] + 1))
        if self.females is not None:
            out += ["W_f(T%d)" % (t + 1) for t in self.female_types]
            out += ["W_m(T%d)" % (t + 1) for t in self.male_types]
        for i in range(self.K1):
            for j in range(self.K2):
                out.append("PSI(T%d,T%d)" % (self.female_types[i] + 1, self.male_types[j] + 1))
        return out

    def like_rows(self):
        like = self.like()
        return [(i, j) for i in range(self.K1) for j in range(self.K2) if like[i, j]]

    def figures(self, x):
        """Every figure of tables x (B x K1 x K2 counts), as B x figures."""
        x = x.astype(float)
        B = x.shape[0]
        n = x.sum(axis=(1, 2))[:, None, None]
        f = x / n
        R = f.sum(axis=2, keepdims=True)
        C = f.sum(axis=1, keepdims=True)
        with np.errstate(divide="ignore", invalid="ignore"):
            psi = np.where((R > 0) & (C > 0), f / (R * C), np.nan)
            pq = np.outer(self.p, self.q)[None, :, :]
            pti = np.where(pq > 0, f / np.where(pq > 0, pq, 1), np.nan)
        like = self.like()
        cols = []
        for index in (psi, pti):
            if not like.any() or like.all():
                cols.append(np.full(B, np.nan))
                continue
            L = np.nanmean(np.where(like[None], index, np.nan).reshape(B, -1), axis=1)
            U = np.nanmean(np.where(~like[None], index, np.nan).reshape(B, -1), axis=1)
            with np.errstate(divide="ignore", invalid="ignore"):
                cols.append((L - U) / (L + U))
        rows = self.like_rows()
        for a in range(len(rows)):
            for b in range(a + 1, len(rows)):
                ab = psi[:, rows[a][0], rows[b][1]]
                ba = psi[:, rows[b][0], rows[a][1]]
                with np.errstate(divide="ignore", invalid="ignore"):
                    cols.append(np.where(ab + ba > 0, (ab - ba) / (ab + ba), np.nan))
        if self.females is not None:
            for margin, share in ((R[:, :, 0], self.p), (C[:, 0, :], self.q)):
                with np.errstate(divide="ignore", invalid="ignore"):
                    w = margin / share[None, :]
                    w = w / np.nanmax(w, axis=1, keepdims=True)
                cols += [w[:, k] for k in range(w.shape[1])]
        cols += [psi.reshape(B, -1)[:, k] for k in range(self.K1 * self.K2)]
        return np.column_stack(cols)


def spread(v):
    """SD and the 2.5% and 97.5% points of the defined values."""
    v = v[~np.isnan(v)]
    if len(v) < 2:
        return (math.nan, math.nan, math.nan)
    return (float(np.std(v, ddof=1)), float(np.percentile(v, 2.5)), float(np.percentile(v, 97.5)))


def text(v):
    if v is None:
        return "-"
    if isinstance(v, float) and math.isnan(v):
        return "nan"
    return "%.12g" % v


def joined(values):
    return ",".join(text(float(v)) if not isinstance(v, (int, np.integer)) else str(int(v)) for v in values) \
        if values is not None and len(values) else "-"


CASES = [
    # examples/wing_pattern.txt
    Case("wing_pattern", 3, 3, [18, 6, 4, 5, 15, 5, 3, 4, 9], [38, 37, 25], [40, 35, 25]),
    # Two types: I_PSI is the classical (PSI_11 + PSI_22 - PSI_12 - PSI_21) / their sum.
    Case("two_by_two", 2, 2, [30, 10, 12, 28], [50, 50], [40, 60]),
    # Without premating numbers: I_PTI equals I_PSI, no mating success.
    Case("margins", 3, 3, [20, 5, 3, 4, 14, 6, 2, 5, 11]),
    # Format 1, male type 2 never mated and was left out: like pairs T1 x T1 and T3 x T3.
    Case("male_left_out", 3, 2, [12, 3, 4, 5, 2, 9], None, None, [0, 1, 2], [0, 2], 3, 3),
    # Format 3, 4 female and 2 male types: no like pairs, no I, no asymmetry.
    Case("unequal", 2, 2, [9, 3, 4, 8], None, None, [1, 3], [0, 1], 4, 2),
    # Four types with premating numbers and a small cell, for many figures at once.
    Case("four_types", 4, 4, [14, 3, 2, 1, 4, 11, 3, 2, 2, 2, 9, 3, 1, 2, 3, 8],
         [30, 25, 25, 20], [28, 27, 25, 20]),
]


def main():
    rng = np.random.default_rng(20240517)
    lines = ["# Written by tests/reference/joint_reference.py (run by hand); do not edit.",
             "# replicates\t%d" % REPLICATES]
    for case in CASES:
        lines.append("\t".join(["table", case.name, str(case.K1), str(case.K2), joined(case.counts),
                                joined(case.females), joined(case.males), joined(case.female_types),
                                joined(case.male_types), str(case.file_K1), str(case.file_K2)]))
    for case in CASES:
        observed = case.figures(case.counts.reshape(1, case.K1, case.K2))[0]
        draws = rng.multinomial(case.n, case.counts / case.n, size=REPLICATES)
        resampled = case.figures(draws.reshape(REPLICATES, case.K1, case.K2))
        batch = REPLICATES // BATCHES
        for k, name in enumerate(case.names()):
            whole = spread(resampled[:, k])
            parts = np.array([spread(resampled[b * batch:(b + 1) * batch, k]) for b in range(BATCHES)])
            # The error of one replicate: the batches' spread times sqrt(batch size).
            errors = [float(np.std(parts[:, c], ddof=1)) * math.sqrt(batch) for c in range(3)]
            lines.append("\t".join(["figure", case.name, name, text(float(observed[k]))] +
                                   [text(v) for v in whole] + [text(v) for v in errors]))
        print(case.name, "done")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
