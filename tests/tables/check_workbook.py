#!/usr/bin/env python3
"""Reads a run's workbook with openpyxl, a reader that is not the engine's,
and checks it cell for cell against the run's CSV files and the tables the
summary prints.

    check_workbook.py ENGINE INPUT... [-- ENGINE OPTIONS]

Each INPUT is copied under a name of this run's own into a scratch folder
and analysed by ENGINE; the workbook, the CSV folder and the summary are
found through the engine's report of what it wrote.
"""
import csv
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run_engine(engine, path, options):
    folder, name = os.path.split(path)
    out = subprocess.run([engine, "-path", folder + "/", "-input", name, "-numiter", "500"] + options,
                         capture_output=True, text=True)
    if out.returncode != 0:
        fail("%s on %s ended with %d: %s" % (engine, name, out.returncode, out.stderr.strip()))
    wrote = {}
    folder = None
    for line in out.stdout.splitlines():
        m = re.match(r"Velutra: results folder \S+ (.*)$", line)
        if m:
            folder = unescape(m.group(1))
        m = re.match(r"Velutra: wrote (\S+) \S+ \S+ \S+ (.*)$", line)
        if m:
            wrote[m.group(1)] = unescape(m.group(2))
        m = re.match(r"Velutra: summary written to (.*)$", line)
        if m and folder is None:
            folder = os.path.dirname(m.group(1))
    if folder is None:
        fail("the engine did not say where it wrote: " + out.stdout)
    stem = name
    return {
        "summary": os.path.join(folder, wrote.get("summary", "VTSummary_%s.out" % stem)),
        "workbook": os.path.join(folder, wrote.get("workbook", "VTTables_%s.xlsx" % stem)),
        "tables": os.path.join(folder, wrote.get("tables", "VTTables_%s" % stem)),
    }


def unescape(text):
    return re.sub(r"%([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)), text)


def file_name(title):
    """The CSV file of a table: its title in lower case, runs of other
    characters than letters and digits made one '_'."""
    return "_".join(w for w in re.split(r"[^a-z0-9]+", title.lower()) if w) + ".csv"


def sheets_of(book):
    """Tables by title, continuation sheets ("Pair indices (2)") joined to
    the first: title -> (headings, rows, number formats)."""
    tables = {}
    order = []
    for sheet in book.worksheets:
        m = re.match(r"^(.*) \((\d+)\)$", sheet.title)
        title = m.group(1) if m and m.group(1) in tables else sheet.title
        rows = list(sheet.iter_rows())
        headings = [c.value for c in rows[0]]
        body = [[(c.value, c.number_format) for c in r] for r in rows[1:]]
        if title in tables:
            if tables[title][0] != headings:
                fail("sheet %s has other headings than %s" % (sheet.title, title))
            tables[title][1].extend(body)
        else:
            tables[title] = (headings, body)
            order.append(title)
        if sheet.freeze_panes is None:
            fail("sheet %s has no frozen headings" % sheet.title)
    return order, tables


def compare_with_csv(title, headings, body, path):
    with open(path, newline="", encoding="utf-8") as f:
        data = f.read()
    if "\r\n" not in data or data.replace("\r\n", "").find("\n") >= 0 and '"' not in data:
        fail("%s: lines must end in CR LF" % path)
    rows = list(csv.reader(data.splitlines(True)))
    if rows[0] != [str(h) for h in headings]:
        fail("%s: headings %s, workbook %s" % (path, rows[0], headings))
    if len(rows) - 1 != len(body):
        fail("%s: %d rows, workbook %d" % (path, len(rows) - 1, len(body)))
    cells = 0
    for r, (line, row) in enumerate(zip(rows[1:], body)):
        for c, text in enumerate(line):
            value = row[c][0] if c < len(row) else None
            cells += 1
            where = "%s row %d column %s" % (title, r + 2, headings[c])
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                exact = float(text)
                # libxlsxwriter writes 16 significant digits; the CSV every
                # digit of the double.
                if float("%.16G" % exact) != value:
                    fail("%s: workbook %r, CSV %s" % (where, value, text))
                if float(repr(exact)) != exact:
                    fail("%s: CSV %s does not read back" % (where, text))
            elif value is None:
                if text != "":
                    fail("%s: workbook empty, CSV %r" % (where, text))
            elif str(value) != text:
                fail("%s: workbook %r, CSV %r" % (where, value, text))
    return cells


def fixed(value, decimals):
    text = "%.*f" % (decimals, value)
    if text.startswith("-") and set(text) <= set("-0."):
        text = text[1:]
    return text


def shown(value, number_format):
    """A workbook cell as the summary prints it, by its number format."""
    if value is None:
        return None
    if not isinstance(value, (int, float)):
        return str(value)
    if number_format == "General":
        return "%.10g" % value
    if re.fullmatch(r"0(\.0+)?", number_format):
        return fixed(value, len(number_format) - 2 if "." in number_format else 0)
    if number_format in ("0.0E+00", "0.0E+0"):
        text = "%.1e" % value
        if number_format == "0.0E+0":
            text = re.sub(r"e([+-])0(\d)", r"e\1\2", text)
        return text
    fail("unknown number format %r" % number_format)


def summary_tables(path):
    """The summary's tab-separated tables: headings -> rows of cells."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    tables = []
    block = []
    for line in lines + [""]:
        if "\t" in line:
            block.append(line.split("\t"))
        elif block:
            tables.append(block)
            block = []
    return tables


def columns_of(table_headings, sheet_headings):
    """Where a summary table's columns are in a sheet: its headings first, in
    order; or, for a table the sheet holds beside its own columns, the first
    heading and then each under the name of the table's value column ("PSI
    SE" for the SE of PSI INTERVALS). None when the sheet does not hold it."""
    names = [str(h) for h in sheet_headings]
    if names[:len(table_headings)] == table_headings:
        return list(range(len(table_headings)))
    if len(table_headings) < 2 or table_headings[0] != names[0] or table_headings[1] not in names:
        return None
    value = table_headings[1]
    at = [0, names.index(value)]
    for h in table_headings[2:]:
        name = value + " " + h
        if name not in names:
            return None
        at.append(names.index(name))
    return at


def compare_with_summary(title, headings, body, summary):
    found = [(t, columns_of(t[0], headings)) for t in summary]
    found = [(t, at) for t, at in found if at is not None]
    if not found:
        return None
    cells = 0
    for table, at in found:
        summary.remove(table)
        cells += compare_table(title, table, at, body)
    return cells


def compare_table(title, table, at, body):
    width = len(table[0])
    rows = table[1:]
    # A summary that lists some rows of a long table names them in its
    # first column.
    if len(rows) != len(body):
        keyed = {str(r[0][0]): r for r in body}
        pairs = [(line, keyed.get(line[0])) for line in rows]
    else:
        pairs = list(zip(rows, body))
    cells = 0
    for line, row in pairs:
        if row is None:
            fail("%s: the summary's row %s is not in the workbook" % (title, line[0]))
        for c in range(width):
            expected = line[c] if c < len(line) else ""
            got = shown(*row[at[c]]) if at[c] < len(row) else None
            cells += 1
            if got is None:
                if expected not in ("", "-"):
                    fail("%s, %s, %s: summary %r, workbook empty" % (title, line[0], table[0][c], expected))
            elif got.lower() != expected.lower():
                fail("%s, %s, %s: summary %r, workbook %r" % (title, line[0], table[0][c], expected, got))
    return cells


def check(engine, path, options):
    files = run_engine(engine, path, options)
    book = openpyxl.load_workbook(files["workbook"], read_only=False)
    order, tables = sheets_of(book)
    csv_files = sorted(os.listdir(files["tables"]))
    if sorted(file_name(t) for t in order) != csv_files:
        fail("sheets %s, CSV files %s" % (order, csv_files))
    summary = summary_tables(files["summary"])
    csv_cells = summary_cells = 0
    unmatched = []
    for title in order:
        headings, body = tables[title]
        csv_cells += compare_with_csv(title, headings, body, os.path.join(files["tables"], file_name(title)))
        n = compare_with_summary(title, headings, body, summary)
        if n is None:
            unmatched.append(title)
        else:
            summary_cells += n
    if summary:
        fail("%s: tables of the summary with no sheet: %s" % (path, [t[0] for t in summary]))
    print("%s: %d sheets, %d cells against the CSV files, %d against the summary%s" %
          (os.path.basename(path), len(order), csv_cells, summary_cells,
           "; no summary table for " + ", ".join(unmatched) if unmatched else ""))
    return files


def main():
    args = sys.argv[1:]
    options = []
    if "--" in args:
        options = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    engine, inputs = args[0], args[1:]
    scratch = tempfile.mkdtemp(prefix="velutra-workbook-")
    try:
        for k, source in enumerate(inputs):
            base = os.path.basename(source)
            target = os.path.join(scratch, "workbook_check_%d_%d_%s" % (os.getpid(), k, base))
            shutil.copyfile(source, target)
            files = check(engine, target, options)
            # The run's files go with the scratch copy of its input.
            for kind, made in files.items():
                if os.path.isdir(made):
                    shutil.rmtree(made)
                elif os.path.exists(made):
                    os.remove(made)
            for suffix in (".svg", ".pdf", ".png"):
                figure = files["summary"][:-len(".out")] + suffix
                if os.path.exists(figure):
                    os.remove(figure)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
