#!/bin/sh
# Measures Kordex and Tabulon on a synthetic file base: builds release binaries, generates the
# base (2,000 areas and 200,000 files unless told otherwise), runs kordex on it, then a tabulon
# run that rewrites every FILES.BBS (no output lists written), and prints their time and peak
# memory beside a baseline that only reads every list and stats every file. Then the nightly
# run on the same base (eight lists, an OK file, the ftp index, per-area HTML; without and with
# -D) beside a baseline measured just before it.
#
#   sh bench/run-bench.sh [--small | --large | --scaling] [--areas N] [--files N] [--seed N]
#                         [--keep] [--one-area N] [--index-tree T,M,B] [--ktx-area N]
#                         [--ktx-lines N] [--repeat N] [--scaling-sizes A:F,A:F,...]
#                         [--durability RULE]
#
# --small is 200 areas / 20,000 files, --large 5,000 areas / 500,000 files. --keep leaves the
# generated bases in place (their paths are printed). It is a benchmark, not a test.
# --repeat N runs the baselines, kordex, the rewrite and the nightly runs N times each and keeps
# the fastest time (and the largest peak memory); each rewrite is a first rewrite of the
# generated lists, put back before it. On a shared machine a few repeats steady the figures.
#
# --scaling (make bench-scaling) runs kordex, the rewrite and the nightly run at each of three
# sizes (20,000, 200,000 and 500,000 files, 100 files per area as above) in place of one, and
# prints each program's time against the baseline per size and how its time grows from one
# size to the next, before the cases below (which run once). --scaling-sizes gives other sizes
# (areas:files, smallest first).
#
# Beside each measured run stands its limit twin (bench/limit_twin.cpp): a small program that does
# the run's file I/O and nothing else. It reads every list and stats every file, and writes as
# many files of the same sizes as the run wrote (found by comparing the base before and after
# the run: a file with a new inode was made or replaced, one that only grew was appended to),
# into a shadow tree beside the base, under the run's durability rule (--durability RULE:
# "queue:64:8", the run's own: eight threads flush the closed files, each one renamed in order
# once flushed, at most 64 pending; "fsync", "group:N", "range:N" or "none" to compare other
# rules, see limit_twin.cpp); the index pages, which the run flushes together at its end, have
# "group:0" unless a rule is given. A twin is measured in the same repeat as its run, right
# after it.
# The nightly run is also counted once under strace (getdents64 calls per 1,000 entries), when
# strace is there, beside its twin's reading of the base: each directory read once, to its end.
#
# Then the index case: a division tree in three levels (--index-tree T,M,B: T top divisions with
# M divisions each with B divisions each; 25,14,14 gives 5,275 divisions; "0" leaves the case
# out), one area of ten files in each deepest division, and tabulon run on it (divisions read)
# without and with an HTML INDEX list over the tree (a base page and one page per division); it
# prints the pages written and the time the index list adds.
#
# Then the control-file case: one area of --ktx-area N files (50,000 unless told otherwise; 0
# leaves the case out) and a control file of --ktx-lines N DEL lines (1,000) for files spread
# over its list. The control step's time is the run with the control file less the same run
# without it (the fastest of three each, on fresh copies of one base, the area left out of the
# main run by NOPROCESS so that only start-up and the step remain); it is printed against a
# baseline that reads the area's list once and writes it back once (temporary file, flush to
# disk, rename), as the step does.
#
# Then the one-area case: one area of --one-area N files (200,000 unless told otherwise; 0 leaves
# the case out), read by kordex and by tabulon; it prints each program's peak memory per entry,
# whole and above the same program's peak on an empty area.
#
# Last, one report of every figure beside its goal, met or missed (bench/bench_report.py),
# printed and written to build-bench/bench-report.txt; the raw figures it is made from are in
# build-bench/bench-figures.txt.
set -eu

AREAS=2000
FILES=200000
SEED=1
KEEP=0
SCALING=0
REPEAT=1
SIZES="200:20000 2000:200000 5000:500000"
ONE_AREA=200000
INDEX_TREE=25,14,14
KTX_AREA=50000
KTX_LINES=1000
DURABILITY=queue:64:8
DURABILITY_GIVEN=0
while [ $# -gt 0 ]; do
  case "$1" in
    --small) AREAS=200; FILES=20000 ;;
    --large) AREAS=5000; FILES=500000 ;;
    --scaling) SCALING=1 ;;
    --scaling-sizes) SCALING=1; SIZES=$(echo "$2" | tr ',' ' '); shift ;;
    --repeat) REPEAT="$2"; shift ;;
    --areas) AREAS="$2"; shift ;;
    --files) FILES="$2"; shift ;;
    --seed) SEED="$2"; shift ;;
    --keep) KEEP=1 ;;
    --one-area) ONE_AREA="$2"; shift ;;
    --index-tree) INDEX_TREE="$2"; shift ;;
    --ktx-area) KTX_AREA="$2"; shift ;;
    --ktx-lines) KTX_LINES="$2"; shift ;;
    --durability) DURABILITY="$2"; DURABILITY_GIVEN=1; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build-bench"
echo "== building a release kordex and tabulon in $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTABULON_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j "${BENCH_JOBS:-3}" --target kordex tabulon >/dev/null
TWIN="$BUILD/limit_twin"
"${CXX:-c++}" -O2 -std=c++17 -pthread -o "$TWIN" "$ROOT/bench/limit_twin.cpp"

ONE=""
TREE=""
BASE=""
cleanup() { if [ "$KEEP" = 0 ]; then rm -rf ${BASE:+"$BASE"} ${ONE:+"$ONE"} ${TREE:+"$TREE"}; fi; }
trap cleanup EXIT INT TERM

# Every figure is also written as "key value" lines here; the report at the end reads them.
FIGS="$BUILD/bench-figures.txt"
REPORT="$BUILD/bench-report.txt"
: > "$FIGS"
fig() { echo "$1 $2" >> "$FIGS"; }
fig seed "$SEED"
fig repeat "$REPEAT"
fig machine_load "$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
fig cores "$(nproc 2>/dev/null || echo unknown)"
fig durability "$DURABILITY"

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

# The same measurement $REPEAT times: the fastest time, the largest peak memory, and the first
# nonzero exit code (or 0). Each run starts after a sync, so that it does not wait for the
# write-back of what the run before it wrote.
measure_best() {
  best=""
  n=0
  while [ "$n" -lt "$REPEAT" ]; do
    sync
    r=$(measure "$@")
    best=$(printf '%s\n%s\n' "$best" "$r" | awk 'NF == 3 {
      if (t == "" || $1 + 0 < t + 0) t = $1
      if ($2 + 0 > m + 0) m = $2
      if (bad == "" && $3 != 0) bad = $3 }
      END { print t, m + 0, (bad == "" ? 0 : bad) }')
    n=$((n + 1))
  done
  echo "$best"
}

# Keeps the fastest time, the largest peak memory and the first nonzero exit code of the
# results "seconds maxrss_kb rc" given (the one so far first, empty at the start).
keep_best() {
  printf '%s\n%s\n' "$1" "$2" | awk 'NF == 3 {
    if (t == "" || $1 + 0 < t + 0) t = $1
    if ($2 + 0 > m + 0) m = $2
    if (bad == "" && $3 != 0) bad = $3 }
    END { print t, m + 0, (bad == "" ? 0 : bad) }'
}

# What a run wrote, for its twin: the files of the base (the current folder) with inode and
# size, to be compared before and after the run by twin_plan.
snapshot() { find . -path ./TWIN -prune -o -type f -printf '%i %s %P\n' | sort -k3 > "$1"; }
# The twin's list of writes from two snapshots: "replace SIZE PATH" for a file with a new inode,
# "append BYTES PATH" for one that only grew.
twin_plan() {
  awk 'NR == FNR { ino[$3] = $1; size[$3] = $2; next }
       !($3 in ino) || ino[$3] != $1 { print "replace", $2, $3; next }
       $2 > size[$3] { print "append", $2 - size[$3], $3 }' "$1" "$2" > "$3"
}
# The number of files and bytes of a twin's list, as "files bytes".
plan_size() { awk '{ n++; b += $2 } END { print n + 0, b + 0 }' "$1"; }

BASELINE='find FILES -type f -printf "%p %s %T@\n" >/dev/null && find FILES -iname files.bbs -exec cat {} + >/dev/null'

# The main case at one size: kordex, the rewrite run and the nightly run on a base of $1 areas
# and $2 files; its figures are recorded under "main.<files>.".
main_case() {
  M_AREAS=$1
  M_FILES=$2
  K="main.$M_FILES"
  BASE=$(mktemp -d "${TMPDIR:-/tmp}/kordex-bench.XXXXXX")
  echo "== generating $M_AREAS areas / $M_FILES files (seed $SEED) in $BASE"
  python3 "$ROOT/bench/gen_filebase.py" --out "$BASE" --areas "$M_AREAS" --files "$M_FILES" --seed "$SEED"
  ln -s "$BUILD/kordex" "$BASE/kordex"
  ln -s "$BUILD/tabulon" "$BASE/tabulon"
  # Tabulon's own configuration: the same area file, one list whose output is not measured.
  printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE TABULON.LOG\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
    > "$BASE/BENCH.CFG"

  cd "$BASE"
  # Warm the page cache once so that both measurements read from memory.
  sh -c "$BASELINE"
  set -- $(measure_best sh -c "$BASELINE")
  BASE_TIME=$1
  set -- $(measure_best ./kordex)
  KX_TIME=$1
  KX_RSS=$2
  KX_RC=$3

  # The rewrite run changes the lists (lines re-laid): it runs after kordex, and each repeat
  # starts from the lists as generated (kept aside before the first). Its twin right after it.
  find FILES -iname files.bbs -print0 | tar -cf "$BUILD/lists.tar" --null -T -
  TB=""; TW=""
  n=0
  while [ "$n" -lt "$REPEAT" ]; do
    [ "$n" = 0 ] || tar -xf "$BUILD/lists.tar"
    [ "$n" -gt 0 ] || snapshot "$BUILD/before.snap"
    sync; TB=$(keep_best "$TB" "$(measure ./tabulon -CBENCH.CFG)")
    if [ "$n" = 0 ]; then
      snapshot "$BUILD/after.snap"
      twin_plan "$BUILD/before.snap" "$BUILD/after.snap" "$BUILD/rewrite.twin"
      "$TWIN" --writes "$BUILD/rewrite.twin" --into TWIN/rewrite --prepare
    fi
    sync; TW=$(keep_best "$TW" "$(measure "$TWIN" --read FILES --writes "$BUILD/rewrite.twin" \
      --into TWIN/rewrite --durability "$DURABILITY")")
    n=$((n + 1))
  done
  rm -f "$BUILD/lists.tar"
  set -- $TB; TB_TIME=$1; TB_RSS=$2; TB_RC=$3
  set -- $TW; TW_TIME=$1; TW_RC=$3
  set -- $(plan_size "$BUILD/rewrite.twin")
  TW_FILES=$1
  TW_BYTES=$2

  LIST_BYTES=$(find FILES -iname files.bbs -printf "%s\n" | awk '{s+=$1} END {print s}')
  RECORDS=$(( $(stat -c %s TBNANNO.IDX 2>/dev/null || echo 0) / 16 ))
  echo "== results ($M_AREAS areas, $M_FILES files, $LIST_BYTES bytes of lists)"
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
  echo "rewrite's limit twin:  ${TW_TIME} s  (writes $TW_FILES files, $TW_BYTES bytes, durability $DURABILITY)"
  python3 -c "import sys; t=float(sys.argv[1]); w=float(sys.argv[2]); print('ratio rewrite/twin:    %.2f' % (t / w if w > 0 else 0))" "$TB_TIME" "$TW_TIME"
  fig "$K.areas" "$M_AREAS"
  fig "$K.list_bytes" "$LIST_BYTES"
  fig "$K.records" "$RECORDS"
  fig "$K.base_time" "$BASE_TIME"
  fig "$K.kordex_time" "$KX_TIME"
  fig "$K.kordex_kb" "$KX_RSS"
  fig "$K.kordex_rc" "$KX_RC"
  fig "$K.rewrite_time" "$TB_TIME"
  fig "$K.rewrite_kb" "$TB_RSS"
  fig "$K.rewrite_rc" "$TB_RC"
  fig "$K.rewrite_twin_time" "$TW_TIME"
  fig "$K.rewrite_twin_rc" "$TW_RC"
  fig "$K.rewrite_twin_files" "$TW_FILES"
  fig "$K.rewrite_twin_bytes" "$TW_BYTES"

  # The nightly run: after the rewrite above, the same base once more with eight lists (ALL, NEW,
  # an HTML list, a DYNAMIC list per area, REPORT, ANNOUNCE over Kordex's index, DUPE, a DYNAMIC
  # list per division), an OK file, the ftp index and the per-area HTML lists; with -D and
  # without it. The per-division list's FILTER leaves every other division out of a part:
  # without it each part would take its own division and every later one.
  printf '@FORMAT(@FILENAME @FILESIZE(#) @FILEDESC(31,79,0,,))\r\n' > AREA.TPL
  printf '<pre>\r\n@FORMAT(@FILENAME @FILEDESC(31,79,0,,))\r\n' > HTMLAREA.TPL
  printf '</pre>\r\n' > HTMLFOOT.TPL
  printf '@AREANAME @FILES\r\n' > REPORT.TPL
  { printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE NIGHTLY.LOG\r\nDUPECHECK NAME\r\nUSEFILEDIVISION\r\n'
    printf 'FTPINDEXLIST AREA *.* INDEX.TXT\r\nFTPHEADER AREA *.* AREA.TPL\r\n'
    printf 'HTMLBBSHEADER AREA *.* HTMLAREA.TPL\r\nHTMLBBSFOOTER AREA *.* HTMLFOOT.TPL\r\n'
    printf 'OKFILE NIGHTLY.OK\r\n  MODE LONG\r\nEND OKFILE\r\n'
    printf 'FILELIST N-ALL.TXT ALL All\r\n  AREAHEADER AREA.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST N-NEW.TXT NEW 30 New\r\n  AREAHEADER AREA.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST N-ALL.HTM ALL All\r\n  HTMLFORMAT\r\n  AREAHEADER HTMLAREA.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST DYNAMIC AREAS\\A{NUM}.TXT ALL Area {ATAG}\r\n  SINGLEAREALIST\r\n  AREAHEADER AREA.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST N-REP.TXT REPORT Areas\r\n  GROUPHEADER REPORT.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST N-ANN.TXT ANNOUNCE New\r\n  AREAHEADER AREA.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST N-DUP.TXT DUPE Dupes\r\n  AREAHEADER AREA.TPL\r\nEND FILELIST\r\n'
    printf 'FILELIST DYNAMIC DIVS\\D{NUM}.TXT ALL Division {GTAG}\r\n  AREAHEADER AREA.TPL\r\n'
    printf '  FILTER GROUP *\r\n  FILTER NOT GROUP {GTAG}\r\nEND FILELIST\r\n'; } > NIGHTLY.CFG
  # The outputs exist once, the cache is warm; what this run wrote is what each nightly run
  # writes, and so what its twin writes.
  snapshot "$BUILD/before.snap"
  ./tabulon -CNIGHTLY.CFG </dev/null >/dev/null 2>&1 || true
  snapshot "$BUILD/after.snap"
  twin_plan "$BUILD/before.snap" "$BUILD/after.snap" "$BUILD/nightly.twin"
  "$TWIN" --writes "$BUILD/nightly.twin" --into TWIN/nightly --prepare
  sh -c "$BASELINE"
  # The baseline, the run and its twin in each repeat.
  NB=""; NT=""; NW=""
  n=0
  while [ "$n" -lt "$REPEAT" ]; do
    sync; NB=$(keep_best "$NB" "$(measure sh -c "$BASELINE")")
    sync; NT=$(keep_best "$NT" "$(measure ./tabulon -CNIGHTLY.CFG)")
    sync; NW=$(keep_best "$NW" "$(measure "$TWIN" --read FILES --writes "$BUILD/nightly.twin" \
      --into TWIN/nightly --durability "$DURABILITY")")
    n=$((n + 1))
  done
  set -- $NB; NB_TIME=$1
  set -- $NT; NT_TIME=$1; NT_RSS=$2; NT_RC=$3
  set -- $NW; NW_TIME=$1; NW_RC=$3
  set -- $(plan_size "$BUILD/nightly.twin"); NW_FILES=$1; NW_BYTES=$2
  set -- $(measure_best ./tabulon -CNIGHTLY.CFG -D)
  ND_TIME=$1; ND_RSS=$2; ND_RC=$3
  echo "== nightly run: 8 lists, OK file, ftp index, per-area HTML"
  echo "exit codes:            without -D $NT_RC, with -D $ND_RC"
  echo "baseline time:         ${NB_TIME} s"
  echo "nightly run time:      ${NT_TIME} s  (peak ${NT_RSS} KB)"
  echo "nightly run with -D:   ${ND_TIME} s  (peak ${ND_RSS} KB)"
  python3 -c "import sys; b,t,d=map(float,sys.argv[1:]); print('ratio nightly/baseline: %.2f   -D adds: %.1f %%' % (t / b if b > 0 else 0, (d - t) * 100.0 / t if t > 0 else 0))" "$NB_TIME" "$NT_TIME" "$ND_TIME"
  echo "nightly's limit twin:  ${NW_TIME} s  (writes $NW_FILES files, $NW_BYTES bytes, durability $DURABILITY)"
  python3 -c "import sys; t=float(sys.argv[1]); w=float(sys.argv[2]); print('ratio nightly/twin:    %.2f' % (t / w if w > 0 else 0))" "$NT_TIME" "$NW_TIME"
  # Directory reads of one nightly run (not timed): getdents64 calls per 1,000 entries.
  if command -v strace >/dev/null 2>&1; then
    strace -f -c -e trace=getdents64 -o "$BUILD/getdents.txt" ./tabulon -CNIGHTLY.CFG \
      </dev/null >/dev/null 2>&1 || true
    CALLS=$(awk '$NF == "getdents64" { print $4 }' "$BUILD/getdents.txt" | head -n 1)
    ENTRIES=$(sed -n 's/.*Total files: *\([0-9]*\).*/\1/p' NIGHTLY.LOG | tail -n 1)
    echo "getdents64 calls:      ${CALLS:-?} for ${ENTRIES:-?} entries"
    fig "$K.nightly_getdents" "${CALLS:-}"
    fig "$K.nightly_entries" "${ENTRIES:-}"
    # The twin reads each directory once, to its end, as the run reads it.
    strace -f -c -e trace=getdents64 -o "$BUILD/getdents-twin.txt" "$TWIN" --read FILES \
      </dev/null >/dev/null 2>&1 || true
    TCALLS=$(awk '$NF == "getdents64" { print $4 }' "$BUILD/getdents-twin.txt" | head -n 1)
    echo "getdents64 calls, twin: ${TCALLS:-?}"
    fig "$K.nightly_twin_getdents" "${TCALLS:-}"
  fi
  fig "$K.nightly_base_time" "$NB_TIME"
  fig "$K.nightly_time" "$NT_TIME"
  fig "$K.nightly_kb" "$NT_RSS"
  fig "$K.nightly_rc" "$NT_RC"
  fig "$K.nightly_d_time" "$ND_TIME"
  fig "$K.nightly_d_kb" "$ND_RSS"
  fig "$K.nightly_d_rc" "$ND_RC"
  fig "$K.nightly_twin_time" "$NW_TIME"
  fig "$K.nightly_twin_rc" "$NW_RC"
  fig "$K.nightly_twin_files" "$NW_FILES"
  fig "$K.nightly_twin_bytes" "$NW_BYTES"
  if [ "$KEEP" = 1 ]; then echo "file base kept in $BASE"; fi

  cd "$ROOT"
  if [ "$KEEP" = 0 ]; then rm -rf "$BASE"; fi
  BASE=""
}

if [ "$SCALING" = 1 ]; then
  for size in $SIZES; do
    main_case "${size%%:*}" "${size#*:}"
    fig scaling.size "${size#*:}"
  done
  python3 "$ROOT/bench/bench_report.py" --scaling "$FIGS"
else
  main_case "$AREAS" "$FILES"
fi

if [ "$INDEX_TREE" != 0 ]; then
  TREE=$(mktemp -d "${TMPDIR:-/tmp}/index-bench.XXXXXX")
  LEAVES=$(echo "$INDEX_TREE" | awk -F, '{print $1 * $2 * $3}')
  echo "== generating a division tree $INDEX_TREE with one area of 10 files per deepest division in $TREE"
  python3 "$ROOT/bench/gen_filebase.py" --out "$TREE" --areas "$LEAVES" --files $((LEAVES * 10)) \
    --seed "$SEED" --tree "$INDEX_TREE"
  ln -s "$BUILD/tabulon" "$TREE/tabulon"
  # USEFILEDIVISION: without it the area file's divisions are not read, and the index list
  # would be one flat page of area lines.
  printf 'MAXAREAFILE AREAS.BBS\r\nUSEFILEDIVISION\r\nLOGFILE TABULON.LOG\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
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
  # The run flushes its index pages together at its end (one syncfs, then the renames in
  # order), so their twin does the same unless another rule is asked for.
  PAGE_DURABILITY="$DURABILITY"
  [ "$DURABILITY_GIVEN" = 1 ] || PAGE_DURABILITY="group:0"
  # Without and with the index list, then the twin of the index pages alone (what the run with
  # the index writes in WWW, found at the first run with it), in each repeat.
  IP=""; IW=""; IT=""
  n=0
  while [ "$n" -lt "$REPEAT" ]; do
    sync; IP=$(keep_best "$IP" "$(measure ./tabulon -CPLAIN.CFG)")
    [ "$n" -gt 0 ] || snapshot "$BUILD/before.snap"
    sync; IW=$(keep_best "$IW" "$(measure ./tabulon -CINDEX.CFG)")
    if [ "$n" = 0 ]; then
      snapshot "$BUILD/after.snap"
      twin_plan "$BUILD/before.snap" "$BUILD/after.snap" "$BUILD/all.twin"
      grep ' WWW/' "$BUILD/all.twin" > "$BUILD/index.twin" || true
      "$TWIN" --writes "$BUILD/index.twin" --into TWIN/index --prepare
    fi
    sync; IT=$(keep_best "$IT" "$(measure "$TWIN" --writes "$BUILD/index.twin" --into TWIN/index \
      --durability "$PAGE_DURABILITY")")
    n=$((n + 1))
  done
  set -- $IP; PLAIN_TIME=$1; PLAIN_RC=$3
  set -- $IW; INDEX_TIME=$1; INDEX_RC=$3
  set -- $IT; IT_TIME=$1; IT_RC=$3
  set -- $(plan_size "$BUILD/index.twin"); IT_FILES=$1; IT_BYTES=$2
  # The base page and every division's page (SUBIDXNAME) are written beside each other in WWW.
  PAGES=$(find WWW -type f 2>/dev/null | wc -l)
  echo "== index case: $INDEX_TREE tree, $LEAVES areas, $PAGES index pages"
  echo "exit codes:            without $PLAIN_RC, with the index $INDEX_RC"
  echo "tabulon without index: ${PLAIN_TIME} s"
  echo "tabulon with index:    ${INDEX_TIME} s"
  python3 -c "import sys; a=float(sys.argv[1]); b=float(sys.argv[2]); print('index list adds:       %.1f %%' % ((b - a) * 100.0 / a if a > 0 else 0))" "$PLAIN_TIME" "$INDEX_TIME"
  echo "index pages' twin:     ${IT_TIME} s  (writes $IT_FILES files, $IT_BYTES bytes, durability $PAGE_DURABILITY)"
  fig index.tree "$INDEX_TREE"
  fig index.areas "$LEAVES"
  fig index.pages "$PAGES"
  fig index.plain_time "$PLAIN_TIME"
  fig index.plain_rc "$PLAIN_RC"
  fig index.with_time "$INDEX_TIME"
  fig index.with_rc "$INDEX_RC"
  fig index.twin_time "$IT_TIME"
  fig index.twin_rc "$IT_RC"
  fig index.twin_files "$IT_FILES"
  cd "$ROOT"
  if [ "$KEEP" = 0 ]; then rm -rf "$TREE"; else echo "index tree kept in $TREE"; fi
fi

# The control-file case.
if [ "$KTX_AREA" -gt 0 ]; then
  KTX=$(mktemp -d "${TMPDIR:-/tmp}/ktx-bench.XXXXXX")
  ONE="$KTX"  # removed on exit like the one-area bases
  echo "== generating one area of $KTX_AREA files and $KTX_LINES DEL lines (seed $SEED) in $KTX"
  python3 "$ROOT/bench/gen_filebase.py" --out "$KTX/base" --areas 1 --files "$KTX_AREA" \
    --seed "$SEED" --ktx-dels "$KTX_LINES"
  mv "$KTX/base/BENCH.CTL" "$KTX/BENCH.CTL"
  mkdir "$KTX/base/CTL"
  ln -s "$BUILD/tabulon" "$KTX/base/tabulon"
  printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE TABULON.LOG\r\nKTXCONTROLDIR CTL\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
    > "$KTX/base/WARM.CFG"
  # The measured runs leave the area out of the main run, so they time the start-up and the
  # control step alone.
  printf 'MAXAREAFILE AREAS.BBS\r\nLOGFILE TABULON.LOG\r\nKTXCONTROLDIR CTL\r\nNOPROCESS AREA *\r\nFILELIST BENCH.TXT ALL Bench\r\nEND FILELIST\r\n' \
    > "$KTX/base/BENCH.CFG"
  # One full run first, so the list is in the form the program writes.
  (cd "$KTX/base" && ./tabulon -CWARM.CFG </dev/null >/dev/null) || true
  KTX_LIST=$(find "$KTX/base/FILES" -iname files.bbs | head -n 1)
  # The baseline: one read of the list and one write of it back, flushed to disk and renamed.
  rewrite_list() {
    python3 - "$1" <<'PY'
import os, sys, time
path = sys.argv[1]
start = time.monotonic()
with open(path, "rb") as f:
    data = f.read()
with open(path + ".new", "wb") as f:
    f.write(data)
    f.flush()
    os.fsync(f.fileno())
os.replace(path + ".new", path)
print("%.4f" % (time.monotonic() - start))
PY
  }
  fastest() { printf '%s\n' "$@" | sort -g | head -n 1; }
  B1=$(rewrite_list "$KTX_LIST"); B2=$(rewrite_list "$KTX_LIST"); B3=$(rewrite_list "$KTX_LIST")
  KTX_BASE=$(fastest "$B1" "$B2" "$B3")
  PLAIN=""; WITH=""; DELS=0; LEFT=0
  for round in 1 2 3; do
    rm -rf "$KTX/work"; cp -a "$KTX/base" "$KTX/work"
    set -- $(cd "$KTX/work" && measure ./tabulon -CBENCH.CFG); PLAIN="$PLAIN $1"
    rm -rf "$KTX/work"; cp -a "$KTX/base" "$KTX/work"
    cp "$KTX/BENCH.CTL" "$KTX/work/CTL/BENCH.CTL"
    set -- $(cd "$KTX/work" && measure ./tabulon -CBENCH.CFG); WITH="$WITH $1"; KTX_RC=$3
    DELS=$(grep -c '\[DEL ' "$KTX/work/TABULON.LOG" || true)
    LEFT=$(grep -c -e 'File not exist' -e 'not exist$' "$KTX/work/TABULON.LOG" || true)
  done
  T_PLAIN=$(fastest $PLAIN)
  T_WITH=$(fastest $WITH)
  LIST_BYTES=$(stat -c %s "$KTX_LIST")
  echo "== control file: $KTX_LINES DEL lines, one area of $KTX_AREA files, $LIST_BYTES bytes of list"
  echo "exit code:             $KTX_RC ($DELS DEL lines logged, $LEFT of them not carried out)"
  echo "run without control:   ${T_PLAIN} s"
  echo "run with control file: ${T_WITH} s"
  echo "baseline time:         ${KTX_BASE} s  (one read and one flushed rewrite of the list)"
  python3 -c "import sys; b=float(sys.argv[1]); w=float(sys.argv[2]); p=float(sys.argv[3]); print('control step:          %.3f s\nratio step/baseline:   %.2f  (goal: at most 5)' % (w - p, (w - p) / b if b > 0 else 0))" "$KTX_BASE" "$T_WITH" "$T_PLAIN"
  fig ktx.area "$KTX_AREA"
  fig ktx.lines "$KTX_LINES"
  fig ktx.dels_logged "$DELS"
  fig ktx.dels_left "$LEFT"
  fig ktx.rc "$KTX_RC"
  fig ktx.base_time "$KTX_BASE"
  fig ktx.plain_time "$T_PLAIN"
  fig ktx.with_time "$T_WITH"
  if [ "$KEEP" = 1 ]; then echo "control-file base kept in $KTX"; fi
  ONE=""
  if [ "$KEEP" = 0 ]; then rm -rf "$KTX"; fi
fi

# The one-area case: memory per entry of one large area, above the program's size on an empty one.
if [ "$ONE_AREA" -gt 0 ]; then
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
  fig one.entries "$ENTRIES"
  fig one.kordex_rc "$KX_RC"
  fig one.kordex_kb "$KX_PEAK"
  fig one.kordex_empty_kb "$KX_EMPTY"
  fig one.tabulon_rc "$TB_RC"
  fig one.tabulon_kb "$TB_PEAK"
  fig one.tabulon_empty_kb "$TB_EMPTY"
  if [ "$KEEP" = 1 ]; then echo "one-area bases kept in $ONE"; else rm -rf "$ONE"; fi
  ONE=""
fi

# The report: every figure beside its goal.
fig machine_load_end "$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
python3 "$ROOT/bench/bench_report.py" "$FIGS" "$REPORT"
