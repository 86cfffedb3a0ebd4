#!/bin/sh
# Runs the programs on the sample file base.
#   sh examples/run-demo.sh <build dir> <output dir>
# The sample (this folder) is copied into the output folder, the built programs are linked
# there (each installation is a folder with its programs, its TABULON.CFG and its busy file),
# and each program runs there without a terminal, so the run ends by itself.
set -u

if [ $# -ne 2 ]; then
  echo "usage: sh examples/run-demo.sh <build dir> <output dir>" >&2
  exit 2
fi

sample=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd) || exit 2
out=$2

if [ ! -x "$build/tabulon" ]; then
  echo "No tabulon program in $build: build it first (make demo does)." >&2
  exit 1
fi

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
(cd "$sample" && tar cf - --exclude=./run-demo.sh .) | (cd "$out" && tar xf -)

for program in tabulon kordex; do
  if [ -x "$build/$program" ]; then
    ln -s "$build/$program" "$out/$program"
  fi
done

touch "$out/.demo-start"

run_program() {
  program=$1
  shift
  [ -x "$out/$program" ] || return 0
  echo "Running $program $* in $out ..."
  (cd "$out" && "./$program" "$@" </dev/null >"$program.out" 2>&1)
  code=$?
  echo "$program ended with exit code $code (screen output: $out/$program.out)"
}

# Two lists before and after the run: the orphan of UPLOADS is written to its FILES.BBS, and
# -I imports the description of PACKDEMO.ZIP from the FILE_ID.DIZ inside it.
show_lists() {
  for list in FILES/UPLOADS/FILES.BBS FILES/ARCHIVE/FILES.BBS; do
    echo "  $list $1:"
    tr -d '\r' <"$out/$list" | sed 's/^/    /'
  done
}
show_lists "before the run"
run_program tabulon -I
show_lists "after the run"
run_program kordex

echo
echo "The output lists:"
for list in ALLFILES.TXT NEWFILES.TXT ALLFILES.HTM; do
  if [ -f "$out/$list" ]; then
    case $list in
      ALLFILES.TXT) what="all files, the title in the banner font BIG.FNT" ;;
      NEWFILES.TXT) what="the files of the last 30 days" ;;
      ALLFILES.HTM) what="all files as an HTML page" ;;
    esac
    echo "  $out/$list ($what)"
  fi
done
if [ -f "$out/WWW/INDEX.HTM" ]; then
  echo "  $out/WWW/INDEX.HTM (the HTML index of the file areas; each division's own page beside"
  echo "    it: $(cd "$out/WWW" && ls | grep -v '^INDEX.HTM$' | tr '\n' ' '))"
fi

echo
echo "Per-area outputs (HTMLBBSHEADER and OKFILE in TABULON.CFG):"
for page in FILES/ARCHIVE/FILES.HTM FILES/EDITORS/FILES.HTM FILES/UPLOADS/FILES.HTM FILES.OK; do
  if [ -f "$out/$page" ]; then
    echo "  $out/$page"
  else
    echo "  $out/$page (not written by this build)"
  fi
done

echo
echo "Results are in $out:"
written=$(cd "$out" && find . -type f -newer .demo-start ! -name '*.out' | sed 's|^\./|  |' | sort)
echo "${written:-  (no files written by this build yet)}"
if [ -f "$out/TABULON.LOG" ]; then
  echo
  echo "Log ($out/TABULON.LOG):"
  # The log is CP437 text with CR LF line ends: shown here as UTF-8 where iconv is there.
  if command -v iconv >/dev/null 2>&1; then
    iconv -f CP437 -t UTF-8 "$out/TABULON.LOG" | tr -d '\r' | sed 's/^/  /'
  else
    tr -d '\r' <"$out/TABULON.LOG" | sed 's/^/  /'
  fi
fi
rm -f "$out/.demo-start"
exit 0
