#!/usr/bin/env python3
"""Synthetic BBS file base for measuring Kordex.

Deterministic from the seed: the same arguments give the same tree, byte for byte (file
dates included). Layout under OUT:

  TABULON.CFG          configuration naming the area file (and skipped Tabulon blocks)
  AREAS.BBS            area file: areas in nested divisions, an INCLUDE file, DATELIST areas
  AREAS2.BBS           the included part of the area file
  FILES/Dnn/Annnnn/    one download directory per area with its FILES.BBS (or files.bbs)
  BENCH.CTL            with --ktx-dels N: a control file of N DEL lines for files of the first
                       area (listed and on the disk, spread over its list)

The lists hold realistic entries: descriptions of 1-10 lines (some close to the 8191-byte
limit of one entry), comment runs, colour header lines, offline entries (listed but not on
the disk), orphans (on the disk but not listed), wildcard lines and LF-only lists. One or
two areas hold tens of thousands of files. File dates are spread over 25 years.
"""
import argparse
import os
import random
import sys
import time

WORDS = ("the quick archive program utility update version release patch driver "
         "source code documentation game editor viewer graphics sound music text "
         "network modem terminal mailer tosser nodelist fidonet bulletin board "
         "system shareware freeware demo registered fixes new improved fast small "
         "compression library toolkit windows dos os2 linux manual tutorial").split()
EXTS = ["ZIP", "ARJ", "LZH", "RAR", "TXT", "EXE", "GIF", "JPG", "DOC", ""]
FIRST_DATE = 788918400   # 1995-01-01
LAST_DATE = 1577836800   # 2020-01-01


def sentence(rng, lo, hi):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(lo, hi)))


def description(rng, near_limit):
    """Continuation lines of one entry (without its first line)."""
    if near_limit:
        # Close to the 8191-byte limit of one entry: many long continuation lines.
        lines, size = [], 0
        while size < 7900:
            line = " " * 31 + "| " + sentence(rng, 8, 12)
            lines.append(line)
            size += len(line) + 2
        return lines
    count = rng.choice((0, 0, 1, 1, 2, 3, 4, 5, 7, 9))
    marks = (" " * 31 + "| ", " " * 31 + "+ ", "+", "  ")
    return [rng.choice(marks) + sentence(rng, 3, 9) for _ in range(count)]


def file_name(rng, used):
    while True:
        base_len = rng.randint(1, 8)
        base = "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-")
                       for _ in range(base_len))
        if base[0] in "-":
            continue
        ext = rng.choice(EXTS)
        name = base + ("." + ext if ext else "")
        if name not in used:
            used.add(name)
            return name


def write_file(path, stamp, size):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        if size:
            os.write(fd, b"x" * size)
    finally:
        os.close(fd)
    os.utime(path, (stamp, stamp))


def plan_sizes(rng, areas, files):
    """Files per area: one or two big areas, the rest spread unevenly."""
    big = 2 if files >= 40000 and areas >= 4 else (1 if files >= 2000 and areas >= 2 else 0)
    big_share = int(files * 0.14) if big else 0
    sizes = [0] * areas
    rest = files - big * big_share
    weights = [rng.random() ** 2 + 0.05 for _ in range(areas - big)]
    total = sum(weights)
    for i, w in enumerate(weights):
        sizes[i] = int(rest * w / total)
    sizes[0] += rest - sum(sizes[: areas - big])
    for i in range(big):
        sizes[areas - big + i] = big_share
    return sizes


def make_area(rng, root, rel_dir, count, datelist, listed=None):
    """Writes one area's directory and list; returns the number of files on the disk.
    Appends the names that are listed and on the disk to `listed` when given."""
    host_dir = os.path.join(root, *rel_dir.split("\\"))
    os.makedirs(host_dir, exist_ok=True)
    crlf = rng.random() > 0.08           # a few LF-only lists
    nl = "\r\n" if crlf else "\n"
    lower_name = rng.random() < 0.1      # a few lists named files.bbs
    used = set()
    lines = []
    if rng.random() < 0.2:
        lines.append("\x1b[1;33m" + sentence(rng, 3, 6) + "\x16\x05")
        lines.append("\x1b[0m" + "=" * 60 + "\x16\x05")
    lines.append("-" * 70)
    lines.append("- " + sentence(rng, 4, 8))
    lines.append("-" * 70)
    on_disk = 0
    wildcard_ext = None
    if count > 20 and rng.random() < 0.15:
        wildcard_ext = rng.choice(["GIF", "JPG", "DOC"])
    for i in range(count):
        name = file_name(rng, used)
        stamp = rng.randrange(FIRST_DATE, LAST_DATE) & ~1
        size = rng.randint(0, 64)
        roll = rng.random()
        orphan = roll < 0.01
        offline = 0.01 <= roll < 0.025
        if not offline:
            write_file(os.path.join(host_dir, name), stamp, size)
            on_disk += 1
        if orphan:
            continue
        if wildcard_ext and name.endswith("." + wildcard_ext):
            continue                          # claimed by the wildcard line below
        if i and rng.random() < 0.03:
            lines.append("")
            lines.append("-" * 40 + " " + sentence(rng, 2, 4))
        if datelist:
            tm = time.gmtime(stamp)
            first = "%-12s %8d %02d-%02d-%02d %s" % (name, size, tm.tm_mon, tm.tm_mday,
                                                   tm.tm_year % 100, sentence(rng, 3, 8))
        else:
            first = "%-12s %s" % (name, sentence(rng, 3, 9))
        lines.append(first)
        lines.extend(description(rng, rng.random() < 0.002))
        if listed is not None and not offline:
            listed.append(name)
    if wildcard_ext:
        lines.append("*." + wildcard_ext + "       " + sentence(rng, 2, 5))
    list_name = "files.bbs" if lower_name else "FILES.BBS"
    with open(os.path.join(host_dir, list_name), "w", encoding="latin-1", newline="") as f:
        f.write(nl.join(lines) + nl)
    return on_disk


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--areas", type=int, default=2000)
    ap.add_argument("--files", type=int, default=200000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tree", default="",
                    help="T,M,B: the areas in a three-level division tree of T top divisions "
                         "with M divisions each with B divisions each (areas in the deepest)")
    ap.add_argument("--ktx-dels", type=int, default=0)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    root = args.out
    os.makedirs(root, exist_ok=True)
    sizes = plan_sizes(rng, args.areas, args.files)

    with open(os.path.join(root, "TABULON.CFG"), "w", newline="") as f:
        f.write("; synthetic configuration\r\n"
                "MAXAREAFILE AREAS.BBS\r\n"
                "LOGFILE KORDEX.LOG\r\n"
                "NEWFILEDAYS 14\r\n"
                "FILELIST ALLFILES\r\n"
                "  TEMPLATE ALLFILES.TPL\r\n"
                "END FILELIST\r\n")

    if args.tree:
        write_tree(rng, root, sizes, [int(n) for n in args.tree.split(",")])
        return

    # Areas in nested divisions: division blocks of 10-60 areas, some with a sub-division.
    main_lines, include_lines = ["% synthetic area file", ""], ["% included part"]
    area_no, division_no, total_on_disk = 0, 0, 0
    first_listed, first_tag = [], ""
    split_at = args.areas * 3 // 4   # the last quarter lives in the included file
    while area_no < args.areas:
        out = main_lines if area_no < split_at else include_lines
        division_no += 1
        block = min(rng.randint(10, 60), args.areas - area_no)
        out.append("FILEDIVISIONBEGIN DIV%03d" % division_no)
        sub_at = block // 2 if rng.random() < 0.4 else -1
        for k in range(block):
            if k == sub_at:
                out.append("  FILEDIVISIONBEGIN SUB")
            rel = "FILES\\D%03d\\A%05d" % (division_no, area_no)
            datelist = rng.random() < 0.01
            total_on_disk += make_area(rng, root, rel, sizes[area_no], datelist,
                                       first_listed if area_no == 0 else None)
            if area_no == 0:
                # The benchmark configurations leave division tags off (no USEFILEDIVISION),
                # so an area's full tag is its own tag.
                first_tag = "A%05d" % area_no
            out.append("  FILEAREA A%05d" % area_no)
            out.append("    DESC " + sentence(rng, 2, 6)[:60])
            out.append("    DOWNLOAD " + rel)
            if datelist:
                out.append("    TYPE DATELIST")
            out.append("  END FILEAREA")
            area_no += 1
        if sub_at >= 0:
            out.append("  FILEDIVISIONEND")
        out.append("FILEDIVISIONEND")
    main_lines.append("INCLUDE AREAS2.BBS")
    with open(os.path.join(root, "AREAS.BBS"), "w", newline="") as f:
        f.write("\r\n".join(main_lines) + "\r\n")
    with open(os.path.join(root, "AREAS2.BBS"), "w", newline="") as f:
        f.write("\r\n".join(include_lines) + "\r\n")
    if args.ktx_dels > 0:
        # Names spread evenly over the first area's list, so the cuts reach all of it.
        step = max(1, len(first_listed) // args.ktx_dels)
        chosen = first_listed[::step][:args.ktx_dels]
        with open(os.path.join(root, "BENCH.CTL"), "w", newline="") as f:
            f.write("".join("DEL %s %s\r\n" % (name, first_tag) for name in chosen))
    print("generated %d areas, %d files on disk, largest area %d files"
          % (args.areas, total_on_disk, max(sizes)), file=sys.stderr)


def write_tree(rng, root, sizes, counts):
    """The areas spread over the deepest divisions of a three-level tree, in file order."""
    tops, mids, leaves = counts
    leaf_count = tops * mids * leaves
    lines, area_no, total_on_disk = ["% synthetic division tree", ""], 0, 0
    for leaf in range(leaf_count):
        t, rest = divmod(leaf, mids * leaves)
        m, b = divmod(rest, leaves)
        if rest == 0:
            lines.append("FILEDIVISIONBEGIN T%02d" % t)
        if b == 0:
            lines.append(" FILEDIVISIONBEGIN M%02d" % m)
        lines.append("  FILEDIVISIONBEGIN B%02d" % b)
        end = len(sizes) * (leaf + 1) // leaf_count
        while area_no < end:
            rel = "FILES\\T%02d\\A%05d" % (t, area_no)
            total_on_disk += make_area(rng, root, rel, sizes[area_no], False)
            lines.append("   FILEAREA A%05d" % area_no)
            lines.append("     DOWNLOAD " + rel)
            lines.append("   END FILEAREA")
            area_no += 1
        lines.append("  FILEDIVISIONEND")
        if b == leaves - 1:
            lines.append(" FILEDIVISIONEND")
        if rest == mids * leaves - 1:
            lines.append("FILEDIVISIONEND")
    with open(os.path.join(root, "AREAS.BBS"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    print("generated %d areas in %d divisions, %d files on disk"
          % (len(sizes), tops + tops * mids + leaf_count, total_on_disk), file=sys.stderr)


if __name__ == "__main__":
    main()
