#!/usr/bin/env python3
"""The benchmark's report: every figure of one `make bench` run beside its goal.

run-bench.sh records its figures as "key value" lines (bench-figures.txt in the build folder).

  bench_report.py FIGURES REPORT      prints the table of figures, goals and met/missed, and
                                      writes it to REPORT
  bench_report.py --scaling FIGURES   prints the scaling section: each program's time and its
                                      ratio to the baseline per size, and how the time grows

Times are wall-clock seconds of one run each, or the fastest of --repeat N runs (the control
step: the fastest of three), so a loaded machine moves them; the load average at the start and
at the end is part of the report.
"""
import sys

MIB = 1024.0  # KB per MiB
MEMORY_GOAL_MIB = 64.0
GOAL_SIZE = 200000        # the size the time and memory goals are set for
GROWTH_SLACK = 1.1        # 10x the files at most 11x the time: 1.1 times the growth in files


def read_figures(path):
    figs = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            if key:
                figs[key] = value
    return figs


def num(figs, key):
    try:
        return float(figs[key])
    except (KeyError, ValueError):
        return None


def grouped(figs, key):
    value = figs.get(key, "?")
    return format(int(value), ",") if value.isdigit() else value


def sizes_run(figs):
    sizes = set()
    for key in figs:
        parts = key.split(".")
        if parts[0] == "main" and len(parts) == 3 and parts[1].isdigit():
            sizes.add(int(parts[1]))
    return sorted(sizes)


def ratio(a, b):
    return a / b if a is not None and b else None


def share(plain, more):
    """How much longer the second run took than the first, in percent."""
    return (more - plain) * 100.0 / plain if plain and more is not None else None


def failed(figs, *rc_keys):
    """The first nonzero (or missing) exit code of the runs behind a figure, as text."""
    for key in rc_keys:
        value = figs.get(key)
        if value is None:
            return "not run"
        if value != "0":
            return "run failed (exit %s)" % value
    return None


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, measured, goal, result):
        self.rows.append((figure, measured, goal, result))

    def judged(self, figs, figure, value, text, limit, goal_text, rc_keys):
        result = failed(figs, *rc_keys)
        if result is None:
            result = "not measured" if value is None else ("met" if value <= limit else "missed")
        self.add(figure, text if value is not None else "-", goal_text, result)

    def lines(self):
        head = ("figure", "measured", "goal", "result")
        widths = [max(len(row[i]) for row in self.rows + [head]) for i in range(3)]
        out = []
        for row in [head] + self.rows:
            out.append("  ".join(row[i].ljust(widths[i]) for i in range(3)) + "  " + row[3])
            if row is head:
                out.append("-" * (sum(widths) + 6 + len("result")))
        return out


def main_size(figs):
    sizes = sizes_run(figs)
    if not sizes:
        return None
    return GOAL_SIZE if GOAL_SIZE in sizes else sizes[-1]


def main_rows(table, figs, size):
    k = "main.%d." % size
    at = "at %s files" % format(size, ",")
    base = num(figs, k + "base_time")
    nbase = num(figs, k + "nightly_base_time")
    for name, key, goal in (("kordex", "kordex", 1.0), ("rewrite", "rewrite", 1.5)):
        t = num(figs, k + key + "_time")
        r = ratio(t, base)
        table.judged(figs, "%s / baseline %s" % (name, at), r,
                     "%.2f (%.2f s / %.2f s)" % (r, t, base) if r is not None else "",
                     goal, "at most %.1f" % goal, [k + key + "_rc"])
    for name, key in (("nightly", "nightly"), ("nightly with -D", "nightly_d")):
        t = num(figs, k + key + "_time")
        r = ratio(t, nbase)
        table.judged(figs, "%s / baseline %s" % (name, at), r,
                     "%.2f (%.2f s / %.2f s)" % (r, t, nbase) if r is not None else "",
                     2.5, "at most 2.5", [k + key + "_rc"])
    plain = num(figs, k + "nightly_time")
    with_d = num(figs, k + "nightly_d_time")
    added = share(plain, with_d)
    table.judged(figs, "-D adds to the nightly run", added,
                 "%.1f %%" % added if added is not None else "", 30.0, "at most 30 %",
                 [k + "nightly_rc", k + "nightly_d_rc"])
    for name, key in (("kordex", "kordex"), ("rewrite", "rewrite"), ("nightly", "nightly"),
                      ("nightly with -D", "nightly_d")):
        kb = num(figs, k + key + "_kb")
        mib = kb / MIB if kb is not None else None
        table.judged(figs, "peak memory, %s %s" % (name, at), mib,
                     "%.1f MiB" % mib if mib is not None else "", MEMORY_GOAL_MIB,
                     "at most %d MiB" % MEMORY_GOAL_MIB, [k + key + "_rc"])


def growth_rows(table, figs):
    sizes = sizes_run(figs)
    for small, large in zip(sizes, sizes[1:]):
        files = large / small
        limit = files * GROWTH_SLACK
        for name, key in (("kordex", "kordex"), ("rewrite", "rewrite"), ("nightly", "nightly"),
                          ("nightly with -D", "nightly_d")):
            a = num(figs, "main.%d.%s_time" % (small, key))
            b = num(figs, "main.%d.%s_time" % (large, key))
            g = ratio(b, a)
            table.judged(figs, "%s time, %s -> %s files (x%.3g)" % (
                name, format(small, ","), format(large, ","), files), g,
                "x%.2f (%.2f s -> %.2f s)" % (g, a, b) if g is not None else "",
                limit, "at most x%.3g" % limit,
                ["main.%d.%s_rc" % (small, key), "main.%d.%s_rc" % (large, key)])


def case_rows(table, figs):
    if "ktx.with_time" in figs:
        base = num(figs, "ktx.base_time")
        step = num(figs, "ktx.with_time") - num(figs, "ktx.plain_time")
        r = ratio(step, base)
        table.judged(figs, "control step / baseline (%s DEL lines, %s files)" % (
            grouped(figs, "ktx.lines"), grouped(figs, "ktx.area")), r,
            "%.2f (%.3f s / %.3f s)" % (r, step, base) if r is not None else "", 5.0,
            "at most 5", ["ktx.rc"])
    if "index.with_time" in figs:
        added = share(num(figs, "index.plain_time"), num(figs, "index.with_time"))
        table.judged(figs, "index list adds (tree %s, %s areas)" % (
            figs.get("index.tree", "?"), grouped(figs, "index.areas")), added,
            "%.1f %% (%.2f s -> %.2f s)" % (added, num(figs, "index.plain_time"),
                                           num(figs, "index.with_time"))
            if added is not None else "", 10.0, "at most 10 %",
            ["index.plain_rc", "index.with_rc"])
    entries = num(figs, "one.entries")
    if entries:
        for name in ("kordex", "tabulon"):
            peak = num(figs, "one.%s_kb" % name)
            empty = num(figs, "one.%s_empty_kb" % name)
            result = failed(figs, "one.%s_rc" % name) or "no fixed goal"
            table.add("memory per entry, %s (one area of %s entries)" % (
                name, format(int(entries), ",")),
                "%.0f B above an empty area (peak %.1f MiB)" % (
                    (peak - empty) * 1024.0 / entries, peak / MIB),
                "close to the entry's own data", result)


def report(figs):
    table = Table()
    size = main_size(figs)
    if size is not None:
        main_rows(table, figs, size)
    growth_rows(table, figs)
    case_rows(table, figs)
    out = ["== report: every figure beside its goal"]
    out.append("machine: %s cores, load average %s at the start, %s at the end" % (
        figs.get("cores", "?"), figs.get("machine_load", "?"), figs.get("machine_load_end", "?")))
    if figs.get("repeat", "1") != "1":
        out.append("times: the fastest of %s runs (the rewrite: one run)" % figs["repeat"])
    out.extend(table.lines())
    if size is not None and size != GOAL_SIZE:
        out.append("(the time and memory goals are set for %s files; this run measured %s)" % (
            format(GOAL_SIZE, ","), format(size, ",")))
    if len(sizes_run(figs)) < 2:
        out.append("(growth with the number of files: make bench-scaling, or --scaling)")
    met = sum(1 for row in table.rows if row[3] == "met")
    judged = sum(1 for row in table.rows if row[3] in ("met", "missed") or row[3].startswith("run"))
    out.append("%d of %d goals met" % (met, judged))
    return out


def scaling(figs):
    sizes = sizes_run(figs)
    progs = (("kordex", "kordex", "base_time"), ("rewrite", "rewrite", "base_time"),
             ("nightly", "nightly", "nightly_base_time"),
             ("nightly -D", "nightly_d", "nightly_base_time"))
    out = ["== scaling run: time, ratio to the baseline and peak memory per size"]
    head = "%-9s %-9s" % ("files", "baseline") + "".join("  %-24s" % p[0] for p in progs)
    out.append(head)
    for size in sizes:
        k = "main.%d." % size
        line = "%-9s %-9s" % (format(size, ","), "%.2f s" % (num(figs, k + "base_time") or 0))
        for _, key, base_key in progs:
            t = num(figs, k + key + "_time")
            r = ratio(t, num(figs, k + base_key))
            kb = num(figs, k + key + "_kb")
            cell = "%.2f s %5.2fx %5.1f MiB" % (t or 0, r or 0, (kb or 0) / MIB)
            if figs.get(k + key + "_rc", "0") != "0":
                cell += " exit " + figs[k + key + "_rc"]
            line += "  %-24s" % cell
        out.append(line)
    for small, large in zip(sizes, sizes[1:]):
        files = large / small
        line = "growth %s -> %s files (x%.3g, goal at most x%.3g):" % (
            format(small, ","), format(large, ","), files, files * GROWTH_SLACK)
        parts = []
        for name, key, _ in (("baseline", "base", None),) + progs:
            g = ratio(num(figs, "main.%d.%s_time" % (large, key)),
                      num(figs, "main.%d.%s_time" % (small, key)))
            parts.append("%s x%.2f" % (name, g) if g is not None else "%s -" % name)
        out.append(line + " " + ", ".join(parts))
    return out


def main(argv):
    if len(argv) == 3 and argv[1] == "--scaling":
        print("\n".join(scaling(read_figures(argv[2]))))
        return 0
    if len(argv) != 3:
        print("usage: bench_report.py FIGURES REPORT | --scaling FIGURES", file=sys.stderr)
        return 2
    lines = report(read_figures(argv[1]))
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))
    print("report written to %s" % argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
