#!/usr/bin/python3
"""Independent reference for the engine's model fits.

Fits every model family to a few small inputs by a route of its own
(scipy.optimize on the log-likelihood built from a dense design matrix or
from scipy.stats densities, standard errors from a finite-difference
Hessian) and writes what it finds to tests/data/engine/model_reference.tsv,
which the C++ unit tests read.

Run by hand after changing a model's definition, with Debian's numpy and
scipy:

    apt-get install -y python3-numpy python3-scipy
    /usr/bin/python3 tests/reference/model_reference.py

Lines of the fixture, tab-separated:
    table   CASE FORMAT K1 K2 COUNTS FEMALE_PREMATING MALE_PREMATING FEMALE_TYPES MALE_TYPES FILE_K1 FILE_K2
    traits  CASE FORMAT POP_FEMALES POP_MALES MATED_FEMALES MATED_MALES
    model   CASE KEY STATUS K LNL
    param   CASE KEY NAME ESTIMATE SE
Lists are comma-separated, "-" stands for none.
"""

import math
import os
import sys

import numpy as np
from scipy import optimize, stats
from scipy.special import gammaln, logsumexp

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "engine", "model_reference.tsv")

CHOICE_PARTS = ["none", "choice", "separate", "asymmetric"]
COMPETITION_PARTS = ["none", "female", "male", "both"]


def key(choice, competition):
    if choice == "none" and competition == "none":
        return "random"
    if choice == "none":
        return competition
    if competition == "none":
        return choice
    return choice + "+" + competition


def T(i):
    return "T%d" % (i + 1)


# ---------------------------------------------------------------- discrete

def design(choice, competition, K1, K2, female_types=None, male_types=None, like_pairs=True):
    """Columns of log w for each cell (row by row) and their names.

    Types are named by their numbers in the file (female_types, male_types:
    each row's and column's, from 0); like pairs are a female and a male
    type of the same number, and there are none when the file lists unequal
    numbers of female and male types (like_pairs False)."""
    female_types = list(range(K1)) if female_types is None else female_types
    male_types = list(range(K2)) if male_types is None else male_types
    cols, names = [], []

    def column(cells_signs):
        x = np.zeros(K1 * K2)
        for (i, j), s in cells_signs:
            x[i * K2 + j] += s
        return x

    like = [(i, male_types.index(t)) for i, t in enumerate(female_types) if like_pairs and t in male_types]
    if choice in ("choice", "asymmetric"):
        cols.append(column([(cell, 1.0) for cell in like]))
        names.append("c")
    if choice == "separate":
        for cell in like:
            cols.append(column([(cell, 1.0)]))
            names.append("c(%s)" % T(female_types[cell[0]]))
    if choice == "asymmetric":
        for a in range(len(like)):
            for b in range(a + 1, len(like)):
                (ra, ca), (rb, cb) = like[a], like[b]
                cols.append(column([((ra, cb), 1.0), ((rb, ca), -1.0)]))
                names.append("d(%s,%s)" % (T(female_types[ra]), T(female_types[rb])))
    if competition in ("female", "both"):
        for i in range(1, K1):
            cols.append(column([((i, j), 1.0) for j in range(K2)]))
            names.append("a(%s)" % T(female_types[i]))
    if competition in ("male", "both"):
        for j in range(1, K2):
            cols.append(column([((i, j), 1.0) for i in range(K1)]))
            names.append("b(%s)" % T(male_types[j]))
    X = np.column_stack(cols) if cols else np.zeros((K1 * K2, 0))
    return X, names, len(like)


def numerical_hessian(f, x, h=1e-4):
    """Central differences of f, in each pair of coordinates."""
    k = len(x)
    H = np.zeros((k, k))
    for a in range(k):
        for b in range(a, k):
            def at(da, db):
                y = np.array(x, dtype=float)
                y[a] += da
                y[b] += db
                return f(y)
            if a == b:
                v = (-at(2 * h, 0) + 16 * at(h, 0) - 30 * f(x) + 16 * at(-h, 0) - at(-2 * h, 0)) / (12 * h * h)
            else:
                v = (at(h, h) - at(h, -h) - at(-h, h) + at(-h, -h)) / (4 * h * h)
            H[a, b] = H[b, a] = v
    return H


class DiscreteCase:
    def __init__(self, name, fmt, K1, K2, counts, females=None, males=None, female_types=None, male_types=None,
                 file_K1=None, file_K2=None):
        self.name, self.fmt, self.K1, self.K2 = name, fmt, K1, K2
        self.female_types = female_types if female_types is not None else list(range(K1))
        self.male_types = male_types if male_types is not None else list(range(K2))
        self.file_K1 = file_K1 if file_K1 is not None else K1
        self.file_K2 = file_K2 if file_K2 is not None else K2
        self.counts = np.array(counts, dtype=float)
        self.females, self.males = females, males
        n = self.counts.sum()
        table = self.counts.reshape(K1, K2)
        if females is None:
            p, q = table.sum(axis=1) / n, table.sum(axis=0) / n
        else:
            p = np.array(females, float) / sum(females)
            q = np.array(males, float) / sum(males)
        self.pi = np.outer(p, q).ravel()
        self.n = n

    def loglik(self, X, theta, keep):
        """Multinomial ln L over the cells in `keep` (p_i q_j > 0)."""
        eta = X[keep] @ theta if X.shape[1] else np.zeros(keep.sum())
        lw = np.log(self.pi[keep]) + eta
        logm = lw - logsumexp(lw)
        x = self.counts[keep]
        const = gammaln(self.n + 1) - gammaln(self.counts + 1).sum()
        return const + float(np.sum(np.where(x > 0, x * logm, 0.0)))

    def fit(self, choice, competition):
        premating = self.females is not None
        X, names, likes = design(choice, competition, self.K1, self.K2, self.female_types, self.male_types,
                                 self.file_K1 == self.file_K2)
        k = len(names)
        if not premating and competition != "none":
            return ("not_fitted", k, None, [])
        if choice != "none" and likes == 0:
            return ("not_fitted", k, None, [])
        keep = self.pi > 0
        Xc = X[keep] - X[keep].mean(axis=0)
        if k > keep.sum() - 1 or (k and np.linalg.matrix_rank(Xc) < k):
            return ("not_fitted", k, None, [])
        if k == 0:
            return ("fitted", 0, self.loglik(X, np.zeros(0), keep), [])

        def negll(t):
            return -self.loglik(X, t, keep)

        def grad(t):
            eta = X[keep] @ t
            lw = np.log(self.pi[keep]) + eta
            m = np.exp(lw - logsumexp(lw))
            return -(X[keep].T @ (self.counts[keep] - self.n * m))

        res = optimize.minimize(negll, np.zeros(k), jac=grad, method="BFGS",
                                options={"gtol": 1e-11, "maxiter": 10000})
        theta = res.x
        eta = X[keep] @ theta
        lw = np.log(self.pi[keep]) + eta
        fitted = self.n * np.exp(lw - logsumexp(lw))
        # Cells without matings that the optimizer emptied: the supremum of
        # ln L lies on the boundary where they hold nothing. Fit the model on
        # the other cells, over the directions of the parameters those cells
        # still determine.
        empty = (self.counts[keep] == 0) & (fitted < 1e-6)
        if not empty.any():
            H = numerical_hessian(negll, theta)
            cov = np.linalg.inv(H)
            params = [(names[a], theta[a], math.sqrt(cov[a, a])) for a in range(k)]
            return ("fitted", k, -negll(theta), params)

        rest = np.flatnonzero(keep)[~empty]
        Xr = X[rest]
        _, sv, vt = np.linalg.svd(Xr - Xr.mean(axis=0))
        rank = int(np.sum(sv > 1e-9 * sv.max()))
        Q = vt[:rank].T             # directions the remaining cells determine
        N = vt[rank:].T             # directions they leave free
        x = self.counts[rest]
        const = gammaln(self.n + 1) - gammaln(self.counts + 1).sum()

        def face(beta):
            lw = np.log(self.pi[rest]) + Xr @ (Q @ beta)
            return -(const + float(np.sum(np.where(x > 0, x * (lw - logsumexp(lw)), 0.0))))

        res = optimize.minimize(face, Q.T @ theta, method="BFGS", options={"gtol": 1e-11, "maxiter": 10000})
        beta = res.x
        estimate = Q @ beta
        cov = Q @ np.linalg.inv(numerical_hessian(face, beta)) @ Q.T
        params = []
        for a in range(k):
            if np.abs(N[a]).max(initial=0.0) > 1e-8:
                est = math.copysign(math.inf, theta[a]) if abs(theta[a]) > 5 else math.nan
                params.append((names[a], est, None))
            else:
                params.append((names[a], estimate[a], math.sqrt(cov[a, a])))
        return ("boundary", k, -face(beta), params)

    def saturated(self):
        x = self.counts
        n = self.n
        holding = int(np.sum((self.pi > 0) | (x > 0)))
        const = gammaln(n + 1) - gammaln(x + 1).sum()
        ll = const + float(np.sum(np.where(x > 0, x * np.log(np.where(x > 0, x, 1) / n), 0.0)))
        return ("fitted", holding - 1, ll, [])


# -------------------------------------------------------------- continuous

class TraitCase:
    def __init__(self, name, fmt, pop_f, pop_m, mat_f, mat_m):
        self.name, self.fmt = name, fmt
        self.pop_f, self.pop_m = np.array(pop_f, float), np.array(pop_m, float)
        self.mat_f, self.mat_m = np.array(mat_f, float), np.array(mat_m, float)

    def fit(self, choice, competition):
        if choice == "asymmetric":
            return ("not_fitted", 0, None, [])
        if self.fmt == 5 and (competition != "none" or choice == "separate"):
            return ("not_fitted", 0, None, [])
        names = ["mean_f", "sd_f", "mean_m", "sd_m"]
        if competition in ("female", "both"):
            names.append("s_f")
        if competition in ("male", "both"):
            names.append("s_m")
        if choice == "separate":
            names += ["sd_f(mated)", "sd_m(mated)"]
        if choice != "none":
            names.append("r")

        def unpack(v):
            d = dict(zip(names, v))
            d.setdefault("s_f", 0.0)
            d.setdefault("s_m", 0.0)
            d.setdefault("sd_f(mated)", d["sd_f"])
            d.setdefault("sd_m(mated)", d["sd_m"])
            d.setdefault("r", 0.0)
            return d

        def loglik(v):
            d = unpack(v)
            if d["sd_f"] <= 0 or d["sd_m"] <= 0 or d["sd_f(mated)"] <= 0 or d["sd_m(mated)"] <= 0 \
                    or abs(d["r"]) >= 1:
                return -1e300
            ll = 0.0
            if self.fmt == 4:
                ll += stats.norm.logpdf(self.pop_f, d["mean_f"], d["sd_f"]).sum()
                ll += stats.norm.logpdf(self.pop_m, d["mean_m"], d["sd_m"]).sum()
            sf, sm, r = d["sd_f(mated)"], d["sd_m(mated)"], d["r"]
            cov = [[sf * sf, r * sf * sm], [r * sf * sm, sm * sm]]
            mean = [d["mean_f"] + d["s_f"], d["mean_m"] + d["s_m"]]
            pairs = np.column_stack([self.mat_f, self.mat_m])
            ll += stats.multivariate_normal.logpdf(pairs, mean, cov).sum()
            return float(ll)

        start = []
        for nm in names:
            if nm == "mean_f":
                start.append(np.mean(np.concatenate([self.pop_f, self.mat_f])))
            elif nm == "mean_m":
                start.append(np.mean(np.concatenate([self.pop_m, self.mat_m])))
            elif nm.startswith("sd_f"):
                start.append(np.std(np.concatenate([self.pop_f, self.mat_f])))
            elif nm.startswith("sd_m"):
                start.append(np.std(np.concatenate([self.pop_m, self.mat_m])))
            else:
                start.append(0.0)
        res = optimize.minimize(lambda v: -loglik(v), start, method="Nelder-Mead",
                                options={"xatol": 1e-10, "fatol": 1e-13, "maxiter": 200000, "maxfev": 200000})
        res = optimize.minimize(lambda v: -loglik(v), res.x, method="BFGS", options={"gtol": 1e-9})
        v = res.x
        H = numerical_hessian(lambda u: -loglik(u), v, h=1e-4)
        cov = np.linalg.inv(H)
        params = [(nm, v[a], math.sqrt(cov[a, a])) for a, nm in enumerate(names)]
        return ("fitted", len(names), loglik(v), params)

    def saturated(self):
        # The richest family; with mated pairs alone that is choice, which
        # the engine shows as itself.
        return self.fit("separate", "both") if self.fmt == 4 else None


# ------------------------------------------------------------------ cases

DISCRETE = [
    # Choice has a closed form here (and in any K x K table).
    DiscreteCase("two_by_two", 0, 2, 2, [30, 10, 12, 28], [50, 50], [40, 60]),
    # A zero cell off the diagonal.
    DiscreteCase("zero_cell", 2, 3, 3, [18, 6, 0, 5, 15, 5, 3, 4, 9], [38, 37, 25], [40, 35, 25]),
    # Two female types, three male types: no choice term is identifiable.
    DiscreteCase("two_by_three", 2, 2, 3, [30, 5, 4, 6, 25, 8], [11, 8], [10, 12, 9]),
    # No T2 x T2 matings: c(T2) runs to -infinity.
    DiscreteCase("empty_like_pair", 0, 3, 3, [18, 6, 4, 5, 0, 5, 3, 4, 9], [38, 37, 25], [40, 35, 25]),
    # Females of type 3 never mated: a(T3) runs to -infinity.
    DiscreteCase("unmated_females", 0, 3, 3, [12, 3, 2, 4, 10, 3, 0, 0, 0], [30, 30, 20], [25, 30, 25]),
    # No premating numbers: the margins stand in and only choice is fitted.
    DiscreteCase("margins", 1, 3, 3, [20, 5, 3, 4, 14, 6, 2, 5, 11]),
    # Types left out of the file's table because they never mated, as the
    # engine reads tests/data/engine/*.txt, *.dat: the rows and columns left
    # and their types' numbers written out by hand, the like pairs by those.
    # unmated_female_and_male.txt: female T3, male T2 out; like pair T1 x T1 only.
    DiscreteCase("unmated_female_and_male", 1, 2, 2, [12, 4, 5, 8], None, None, [0, 1], [0, 2], 3, 3),
    # absent_male_type.txt: male T2 absent and unmated; like pairs T1 x T1, T3 x T3.
    DiscreteCase("absent_male_type", 0, 3, 2, [18, 4, 5, 11, 3, 9], [38, 37, 25], [40, 25], [0, 1, 2], [0, 2],
                 3, 3),
    # unmated_females_unequal.dat: 4 female and 2 male types, females T1 and T3 out: no like pairs.
    DiscreteCase("unmated_females_unequal", 3, 2, 2, [9, 3, 4, 8], None, None, [1, 3], [0, 1], 4, 2),
    # unmated_male.txt: male T2 out of a 3 x 3 file; like pairs T1 x T1, T3 x T3.
    DiscreteCase("unmated_male", 1, 3, 2, [12, 3, 4, 5, 2, 9], None, None, [0, 1, 2], [0, 2], 3, 3),
]

TRAITS = [
    TraitCase("format4", 4,
              [10.2, 12.6, 13.5, 11.2, 10.0, 11.9, 12.7, 13.6, 10.2, 10.1, 13.1, 12.7],
              [8.8, 10.3, 8.7, 10.5, 9.6, 10.8, 14.5, 10.4, 11.5, 8.9],
              [13.9, 14.2, 12.8, 13.6, 14.7, 13.3, 13.0, 12.8, 11.3],
              [11.6, 12.4, 10.4, 11.9, 11.9, 11.7, 11.3, 10.6, 9.8]),
    TraitCase("format5", 5, [], [],
              [4.1, 5.0, 3.2, 6.3, 4.4, 5.8, 5.1, 3.9, 4.7, 6.0],
              [3.0, 4.2, 3.5, 4.9, 3.1, 4.4, 4.8, 2.9, 3.6, 4.1]),
]


def text(v):
    if v is None:
        return "-"
    if isinstance(v, float) and math.isinf(v):
        return "inf" if v > 0 else "-inf"
    if isinstance(v, float) and math.isnan(v):
        return "nan"
    return "%.12g" % v


def joined(values):
    return ",".join("%.12g" % v for v in values) if values is not None and len(values) else "-"


def main():
    lines = ["# Written by tests/reference/model_reference.py (run by hand); do not edit."]
    for case in DISCRETE:
        lines.append("\t".join(["table", case.name, str(case.fmt), str(case.K1), str(case.K2),
                                ",".join(str(int(c)) for c in case.counts),
                                joined(case.females), joined(case.males),
                                ",".join(str(t) for t in case.female_types), ",".join(str(t) for t in case.male_types),
                                str(case.file_K1), str(case.file_K2)]))
    for case in TRAITS:
        lines.append("\t".join(["traits", case.name, str(case.fmt), joined(case.pop_f), joined(case.pop_m),
                                joined(case.mat_f), joined(case.mat_m)]))
    for case in DISCRETE + TRAITS:
        fits = []
        for choice in CHOICE_PARTS:
            for competition in COMPETITION_PARTS:
                # A trait's saturated model is separate choice with both
                # competitions; the engine lists it once, as saturated.
                if isinstance(case, TraitCase) and case.fmt == 4 and (choice, competition) == ("separate", "both"):
                    continue
                fits.append((key(choice, competition), case.fit(choice, competition)))
        if case.saturated() is not None:
            fits.append(("saturated", case.saturated()))
        for k, (status, npar, ll, params) in fits:
            lines.append("\t".join(["model", case.name, k, status, str(npar), text(ll)]))
            for name, est, se in params:
                lines.append("\t".join(["param", case.name, k, name, text(est), text(se)]))
        sys.stderr.write("%s done\n" % case.name)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
