#!/usr/bin/env python3
"""The benchmark's report: every figure of one `make bench` run beside its goal.

run-bench.sh records its figures as "key value" lines (bench-figures.txt in the build folder).

  bench_report.py FIGURES REPORT      prints the table of figures, goals and met/missed, and
                                      writes it to REPORT
  bench_report.py --scaling FIGURES   prints the scaling section: each program's time and its
                                      ratio to the baseline per size, and how the time grows

Times are wall-clock seconds of one run each, or the fastest of --repeat N runs (the control
step: the fastest of three), so a loaded machine moves them; the load average at the start and
at the end is part of the report. Each run stands beside the baseline (reads every list, stats
every file) and beside its limit twin (the run's file I/O and nothing else: bench/limit_twin.cpp),
measured in the same repeat.

The goals (GOALS below) are those of the speed issue's table: change them together.
"""
import sys

MIB = 1024.0  # KB per MiB
GOAL_SIZE = 200000        # the size the time and memory goals are set for
GROWTH_SLACK = 1.1        # 10x the files at most 11x the time: 1.1 times the growth in files

# Every goal, at 2,000 areas / 200,000 files.
GOALS = {
    "rewrite_twin": 1.3,         # rewrite / its limit twin
    "nightly_twin": 1.5,         # nightly / its limit twin
    "kordex": 1.0,               # Kordex / baseline
    "rewrite": 2.5,              # rewrite / baseline
    "nightly": 4.5,              # nightly / baseline
    "index_adds": 25.0,          # % the HTML index list adds
    "getdents": 20.0,            # getdents64 calls per 1,000 entries, nightly
    "d_adds": 30.0,              # % -D adds to the nightly run
    "memory_mib": 64.0,          # peak memory of each run of the main case
    "one_area_mib": 48.0,        # Tabulon's peak memory on one area of 200,000 entries
    "control_step": 5.0,         # control step / its baseline
}
MEMORY_GOAL_MIB = GOALS["memory_mib"]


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
    for name, key in (("rewrite", "rewrite"), ("nightly", "nightly")):
        t = num(figs, k + key + "_time")
        twin = num(figs, k + key + "_twin_time")
        r = ratio(t, twin)
        goal = GOALS[key + "_twin"]
        table.judged(figs, "%s / its limit twin %s" % (name, at), r,
                     "%.2f (%.2f s / %.2f s)" % (r, t, twin) if r is not None else "",
                     goal, "at most %.1f" % goal, [k + key + "_rc", k + key + "_twin_rc"])
    for name, key, b in (("kordex", "kordex", base), ("rewrite", "rewrite", base),
                         ("nightly", "nightly", nbase)):
        t = num(figs, k + key + "_time")
        r = ratio(t, b)
        goal = GOALS[key]
        table.judged(figs, "%s / baseline %s" % (name, at), r,
                     "%.2f (%.2f s / %.2f s)" % (r, t, b) if r is not None else "",
                     goal, "at most %.1f" % goal, [k + key + "_rc"])
    for name, key, b in (("rewrite's twin", "rewrite_twin", base),
                         ("nightly's twin", "nightly_twin", nbase),
                         ("nightly with -D", "nightly_d", nbase)):
        t = num(figs, k + key + "_time")
        r = ratio(t, b)
        if r is not None:
            table.add("%s / baseline %s" % (name, at), "%.2f (%.2f s / %.2f s)" % (r, t, b),
                      "-", failed(figs, k + key + "_rc") or "for comparison")
    plain = num(figs, k + "nightly_time")
    with_d = num(figs, k + "nightly_d_time")
    added = share(plain, with_d)
    goal = GOALS["d_adds"]
    table.judged(figs, "-D adds to the nightly run", added,
                 "%.1f %%" % added if added is not None else "", goal, "at most %d %%" % goal,
                 [k + "nightly_rc", k + "nightly_d_rc"])
    calls = num(figs, k + "nightly_getdents")
    entries = num(figs, k + "nightly_entries")
    per = calls * 1000.0 / entries if calls is not None and entries else None
    goal = GOALS["getdents"]
    table.judged(figs, "getdents64 per 1,000 entries, nightly %s" % at, per,
                 "%.1f (%d calls, %d entries)" % (per, calls, entries) if per is not None else "",
                 goal, "at most %d" % goal, [k + "nightly_rc"])
    twin_calls = num(figs, k + "nightly_twin_getdents")
    if twin_calls is not None and entries:
        table.add("getdents64 per 1,000 entries, nightly's twin %s" % at,
                  "%.1f (%d calls)" % (twin_calls * 1000.0 / entries, twin_calls), "-",
                  "for comparison")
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
        goal = GOALS["control_step"]
        table.judged(figs, "control step / baseline (%s DEL lines, %s files)" % (
            grouped(figs, "ktx.lines"), grouped(figs, "ktx.area")), r,
            "%.2f (%.3f s / %.3f s)" % (r, step, base) if r is not None else "", goal,
            "at most %d" % goal, ["ktx.rc"])
    if "index.with_time" in figs:
        plain, with_index = num(figs, "index.plain_time"), num(figs, "index.with_time")
        added = share(plain, with_index)
        goal = GOALS["index_adds"]
        table.judged(figs, "index list adds (tree %s, %s areas)" % (
            figs.get("index.tree", "?"), grouped(figs, "index.areas")), added,
            "%.1f %% (%.2f s -> %.2f s)" % (added, plain, with_index)
            if added is not None else "", goal, "at most %d %%" % goal,
            ["index.plain_rc", "index.with_rc"])
        twin = num(figs, "index.twin_time")
        if twin and plain is not None and with_index is not None:
            table.add("index pages / their limit twin (%s pages)" % grouped(figs, "index.twin_files"),
                      "%.2f (%.2f s / %.2f s)" % ((with_index - plain) / twin,
                                                 with_index - plain, twin),
                      "-", failed(figs, "index.twin_rc") or "for comparison")
    entries = num(figs, "one.entries")
    if entries:
        peak = num(figs, "one.tabulon_kb")
        mib = peak / MIB if peak is not None else None
        goal = GOALS["one_area_mib"]
        table.judged(figs, "peak memory, Tabulon, one area of %s entries" % format(int(entries), ","),
                     mib, "%.1f MiB" % mib if mib is not None else "", goal,
                     "at most %d MiB" % goal, ["one.tabulon_rc"])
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
        out.append("times: the fastest of %s runs" % figs["repeat"])
    out.append("limit twins' durability rule: %s" % figs.get("durability", "?"))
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
             ("nightly -D", "nightly_d", "nightly_base_time"),
             ("rewrite's twin", "rewrite_twin", "base_time"),
             ("nightly's twin", "nightly_twin", "nightly_base_time"))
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
            cell = "%.2f s %5.2fx" % (t or 0, r or 0)
            if kb is not None:
                cell += " %5.1f MiB" % (kb / MIB)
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
