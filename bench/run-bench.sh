#!/bin/sh
# Measures Kordex and Tabulon on a synthetic file base: builds release binaries, generates the
# base (2,000 areas and 200,000 files unless told otherwise), runs kordex on it, then a tabulon
# run that rewrites every FILES.BBS (no output lists written), and prints their time and peak
# memory beside a baseline that only reads every list and stats every file.
#
#   sh bench/run-bench.sh [--small | --large] [--areas N] [--files N] [--seed N] [--keep]
#
# --small is 200 areas / 20,000 files, --large 5,000 areas / 500,000 files. --keep leaves the
# generated base in place (its path is printed). It is a benchmark, not a test.
#
# Then the one-area case: one area of --one-area N files (200,000 unless told otherwise; 0 leaves
# the case out), read by kordex and by tabulon; it prints each program's peak memory per entry,
# whole and above the same program's peak on an empty area.
set -eu

AREAS=2000
FILES=200000
SEED=1
KEEP=0
ONE_AREA=200000
INDEX_TREE=25,14,14
while [ $# -gt 0 ]; do
  case "$1" in
    --small) AREAS=200; FILES=20000 ;;
    --large) AREAS=5000; FILES=500000 ;;
    --areas) AREAS="$2"; shift ;;
    --files) FILES="$2"; shift ;;
    --seed) SEED="$2"; shift ;;
    --keep) KEEP=1 ;;
    --one-area) ONE_AREA="$2"; shift ;;
    --index-tree) INDEX_TREE="$2"; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-bench"
echo "== building a release kordex and tabulon in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target kordex tabulon >/dev/null

BASE=$(mktemp -d "${TMPDIR:-/tmp}/kordex-bench.XXXXXX")
ONE=""
TREE=""
cleanup() { if [ "$KEEP" = 0 ]; then rm -rf "$BASE" ${ONE:+"$ONE"} ${TREE:+"$TREE"}; fi; }
trap cleanup EXIT INT TERM

echo "== generating $AREAS areas / $FILES files (seed $SEED) in $BASE"
python3 "$ROOT/bench/gen_filebase.py" --out "$BASE" --areas "$AREAS" --files "$FILES" --seed "$SEED"
ln -s "$BUILD/kordex" "$BASE/kordex"
ln -s "$BUILD/tabulon" "$BASE/tabulon"
# Tabulon's own configuration: the same area file, one list whose output is not measured.
printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE TABULON.LOG\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
  > "$BASE/BENCH.CFG"

# Runs a command with the measurement of time and peak memory; prints "seconds maxrss_kb rc".
# GNU time measures the program alone; the Python fallback forks itself first, which adds the
# interpreter's size to the peak memory it reports.
measure() {
  if [ -x /usr/bin/time ]; then
    out=$(mktemp)
    rc=0
    /usr/bin/time -f "%e %M" -o "$out" "$@" </dev/null >/dev/null || rc=$?
    echo "$(tail -n 1 "$out") $rc"
    rm -f "$out"
    return
  fi
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
rc = subprocess.call(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
elapsed = time.monotonic() - start
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print("%.3f %d %d" % (elapsed, rss, rc))
PY
}

BASELINE='find FILES -type f -printf "%p %s %T@\n" >/dev/null && find FILES -iname files.bbs -exec cat {} + >/dev/null'
cd "$BASE"
# Warm the page cache once so that both measurements read from memory.
sh -c "$BASELINE"
set -- $(measure sh -c "$BASELINE")
BASE_TIME=$1
set -- $(measure ./kordex)
KX_TIME=$1
KX_RSS=$2
KX_RC=$3

# The rewrite run changes the lists (orphans added, lines re-laid): it runs after kordex.
set -- $(measure ./tabulon -CBENCH.CFG)
TB_TIME=$1
TB_RSS=$2
TB_RC=$3

LIST_BYTES=$(find FILES -iname files.bbs -printf "%s\n" | awk '{s+=$1} END {print s}')
RECORDS=$(( $(stat -c %s TBNANNO.IDX 2>/dev/null || echo 0) / 16 ))
echo "== results ($AREAS areas, $FILES files, $LIST_BYTES bytes of lists)"
echo "kordex exit code:      $KX_RC"
echo "index records:         $RECORDS"
echo "kordex time:           ${KX_TIME} s"
echo "kordex peak memory:    ${KX_RSS} KB"
echo "baseline time:         ${BASE_TIME} s  (find -printf of every file + cat of every list)"
python3 -c "import sys; b=float(sys.argv[1]); k=float(sys.argv[2]); print('ratio kordex/baseline: %.2f' % (k / b if b > 0 else 0))" "$BASE_TIME" "$KX_TIME"
echo "tabulon exit code:     $TB_RC"
echo "tabulon rewrite time:  ${TB_TIME} s"
echo "tabulon peak memory:   ${TB_RSS} KB"
python3 -c "import sys; b=float(sys.argv[1]); k=float(sys.argv[2]); print('ratio tabulon/baseline: %.2f' % (k / b if b > 0 else 0))" "$BASE_TIME" "$TB_TIME"
if [ "$KEEP" = 1 ]; then echo "file base kept in $BASE"; fi

cd "$ROOT"
if [ "$KEEP" = 0 ]; then rm -rf "$BASE"; fi

if [ "$INDEX_TREE" != 0 ]; then
  TREE=$(mktemp -d "${TMPDIR:-/tmp}/index-bench.XXXXXX")
  LEAVES=$(echo "$INDEX_TREE" | awk -F, '{print $1 * $2 * $3}')
  echo "== generating a division tree $INDEX_TREE with one area of 10 files per deepest division in $TREE"
  python3 "$ROOT/bench/gen_filebase.py" --out "$TREE" --areas "$LEAVES" --files $((LEAVES * 10)) \
    --seed "$SEED" --tree "$INDEX_TREE"
  ln -s "$BUILD/tabulon" "$TREE/tabulon"
  printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE TABULON.LOG\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
    > "$TREE/PLAIN.CFG"
  printf '<p><a href="@VAR(%%IDXBASE%%)">Top</a> <a href="@VAR(%%IDXPREV%%)">Up</a></p>\r\n<ul>\r\n' > "$TREE/IDXTOP.TPL"
  printf '<li><a href="@VAR(%%IDXNEXT%%)">@GROUPTAG</a></li>\r\n@FORMAT(<li>@AREATAG</li>)\r\n' > "$TREE/IDXLINE.TPL"
  printf '</ul>\r\n' > "$TREE/IDXFOOT.TPL"
  { cat "$TREE/PLAIN.CFG"
    printf 'FILELIST INDEX WWW\\INDEX.HTM ALL Index\r\n  HTMLFORMAT\r\n  SUBIDXNAME I{Num}.HTM\r\n'
    printf '  SUBIDXTITLE {GTag}\r\n  GROUPTITLE IDXTOP.TPL\r\n  GROUPHEADER IDXLINE.TPL\r\n'
    printf '  GROUPFOOTER IDXFOOT.TPL\r\nEND FILELIST\r\n'; } > "$TREE/INDEX.CFG"
  cd "$TREE"
  ./tabulon -CPLAIN.CFG </dev/null >/dev/null 2>&1 || true   # the lists rewritten once, the cache warm
  set -- $(measure ./tabulon -CPLAIN.CFG); PLAIN_TIME=$1; PLAIN_RC=$3
  set -- $(measure ./tabulon -CINDEX.CFG); INDEX_TIME=$1; INDEX_RC=$3
  PAGES=$(ls WWW 2>/dev/null | wc -l)
  echo "== index case: $INDEX_TREE tree, $LEAVES areas, $PAGES index pages"
  echo "exit codes:            without $PLAIN_RC, with the index $INDEX_RC"
  echo "tabulon without index: ${PLAIN_TIME} s"
  echo "tabulon with index:    ${INDEX_TIME} s"
  python3 -c "import sys; a=float(sys.argv[1]); b=float(sys.argv[2]); print('index list adds:       %.1f %%' % ((b - a) * 100.0 / a if a > 0 else 0))" "$PLAIN_TIME" "$INDEX_TIME"
  cd "$ROOT"
  if [ "$KEEP" = 0 ]; then rm -rf "$TREE"; else echo "index tree kept in $TREE"; fi
fi

[ "$ONE_AREA" -gt 0 ] || exit 0

# The one-area case: memory per entry of one large area, above the program's size on an empty one.
ONE=$(mktemp -d "${TMPDIR:-/tmp}/one-area-bench.XXXXXX")
echo "== generating one area of $ONE_AREA files (seed $SEED) in $ONE"
for base in empty full; do
  files=$ONE_AREA
  [ "$base" = full ] || files=0
  python3 "$ROOT/bench/gen_filebase.py" --out "$ONE/$base" --areas 1 --files "$files" --seed "$SEED"
  ln -s "$BUILD/kordex" "$ONE/$base/kordex"
  ln -s "$BUILD/tabulon" "$ONE/$base/tabulon"
  printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE TABULON.LOG\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
    > "$ONE/$base/BENCH.CFG"
done
(cd "$ONE/full" && find FILES -type f >/dev/null)  # the page cache warmed once
set -- $(cd "$ONE/empty" && measure ./kordex); KX_EMPTY=$2
set -- $(cd "$ONE/full" && measure ./kordex); KX_PEAK=$2; KX_RC=$3
set -- $(cd "$ONE/empty" && measure ./tabulon -CBENCH.CFG); TB_EMPTY=$2
set -- $(cd "$ONE/full" && measure ./tabulon -CBENCH.CFG); TB_PEAK=$2; TB_RC=$3
ENTRIES=$(( $(stat -c %s "$ONE/full/TBNANNO.IDX" 2>/dev/null || echo 0) / 16 ))
LIST_BYTES=$(find "$ONE/full/FILES" -iname files.bbs -printf "%s\n" | awk '{s+=$1} END {print s}')
echo "== one area: $ENTRIES entries, $LIST_BYTES bytes of list"
per_entry() {
  python3 -c "import sys; n=int(sys.argv[3]); p=int(sys.argv[1]); e=int(sys.argv[2]); print('%-8s peak %7d KB, %5.0f bytes per entry (%4.0f above an empty area of %d KB)' % (sys.argv[4], p, p*1024.0/n if n else 0, (p-e)*1024.0/n if n else 0, e))" "$@"
}
echo "exit codes:  kordex $KX_RC, tabulon $TB_RC"
per_entry "$KX_PEAK" "$KX_EMPTY" "$ENTRIES" kordex
per_entry "$TB_PEAK" "$TB_EMPTY" "$ENTRIES" tabulon
if [ "$KEEP" = 1 ]; then echo "one-area bases kept in $ONE"; fi
