#!/bin/sh
# Runs the fuzz targets of a fuzz build, each for a set time, a few at once:
#   run-fuzz.sh <build dir> <seconds per target> <targets at once> <target>...
# Each target works in <build dir>/run/<target>/: its growing corpus (seeded from
# tests/fixtures/fuzz/<target>/), crashes/ for the inputs that found a fault, fuzz.log.
# The exit status is 1 when a target found a fault.
set -u
build=$(cd "$1" && pwd); seconds=$2; parallel=$3; shift 3
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

run_one() {
  t=$1
  run="$build/run/$t"
  mkdir -p "$run/corpus" "$run/crashes"
  dict=""
  [ -f "$source_dir/tests/fuzz/$t.dict" ] && dict="-dict=$source_dir/tests/fuzz/$t.dict"
  (cd "$run" && "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 -artifact_prefix="$run/crashes/" $dict \
     "$run/corpus" "$source_dir/tests/fixtures/fuzz/$t" >"$run/fuzz.log" 2>&1)
  rc=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/fuzz.log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz_$t: ${execs:-?} runs in $seconds s, no fault"
  else
    echo "fuzz_$t: FAULT after ${execs:-?} runs (see $run/fuzz.log and $run/crashes/)"
    echo "$t" >>"$build/run/failed"
  fi
}

mkdir -p "$build/run"
rm -f "$build/run/failed"
running=0
for t in "$@"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait
    running=0
  fi
done
wait
if [ -s "$build/run/failed" ]; then
  echo "Fuzz targets that found a fault: $(tr '\n' ' ' <"$build/run/failed")"
  exit 1
fi
