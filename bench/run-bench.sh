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
set -eu

AREAS=2000
FILES=200000
SEED=1
KEEP=0
while [ $# -gt 0 ]; do
  case "$1" in
    --small) AREAS=200; FILES=20000 ;;
    --large) AREAS=5000; FILES=500000 ;;
    --areas) AREAS="$2"; shift ;;
    --files) FILES="$2"; shift ;;
    --seed) SEED="$2"; shift ;;
    --keep) KEEP=1 ;;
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
cleanup() { if [ "$KEEP" = 0 ]; then rm -rf "$BASE"; fi; }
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
