#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer and UBSan) and runs each
# for a while on a copy of its kept corpus, stopping at the first crash,
# hang (10 s per input) or leak.
#   scripts/fuzz.sh [--keep] [seconds per target, default 60]
# Environment: CV_FUZZ_BUILD (build folder, default build-fuzz),
# CV_FUZZ_JOBS (targets run at once, default 1), CV_FUZZ_ONLY (target
# names such as "fuzz_read_bmp fuzz_read_cvi": run those only).
# With --keep, each target's corpus is minimised and kept in
# fuzz/corpus/<target> (commit it). A crash leaves its input in
# <build>/fuzz-crashes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prog=$(basename "$0")
keep=0
if [ "${1:-}" = "--help" ]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
  exit 0
fi
if [ "${1:-}" = "--keep" ]; then
  keep=1
  shift
fi
seconds=${1:-60}
case "$seconds" in
  ''|*[!0-9]*) echo "$prog: seconds must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
build=${CV_FUZZ_BUILD:-"$root/build-fuzz"}
jobs=${CV_FUZZ_JOBS:-1}

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$root/scripts/deps.sh"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE="${CV_BUILD_TYPE:-Debug}" -DCV_FUZZ=ON
fi
cmake --build "$build" --target fuzz

export CV_DIR="$root/data"
# Blocks over 64 MiB are refused (a reader then answers "no memory"): a
# declared picture of a gigabyte would otherwise spend the run's time
# clearing memory rather than reading files. The unit tests read such
# pictures whole.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:max_allocation_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/fuzz/make_seeds" "$seeds"
mkdir -p "$seeds/interp_script" "$seeds/interp_kernel"
cp "$root"/tests/interp/scripts/*.cv "$seeds/interp_script/"
# The real kernel's target reads text, and binary command files after the
# byte 0xFE: the script tests' files and the binary seeds.
cp "$root"/tests/interp/scripts/*.cv "$root"/tests/tools/scripts/*.cv "$seeds/interp_kernel/"
for b in "$seeds"/interp_binary/*; do
  [ -f "$b" ] && { printf '\376'; cat "$b"; } >"$seeds/interp_kernel/$(basename "$b").fe"
done
# The command-file targets' dictionary: every registered function and
# constant name.
dict="$build/fuzz-interp.dict"
awk '$1 == "function" { print "\"" $2 "\"" } $1 == "constant" { print "\"" $3 "\"" }' \
  "$root/tests/interp/api_table.txt" | sort -u >"$dict"
crashes="$build/fuzz-crashes"
mkdir -p "$crashes"

targets=()
for t in "$build"/fuzz/fuzz_*; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  [ -z "${CV_FUZZ_ONLY:-}" ] || [[ " $CV_FUZZ_ONLY " == *" $name "* ]] || continue
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "$prog: no fuzz target to run" >&2; exit 1; }

# Runs one target; its log goes to <build>/fuzz-logs/<target>.log.
run_one() {
  local name=$1 kept="$root/fuzz/corpus/$1" work="$build/fuzz-work/$1"
  local seed_dir="$seeds/${1#fuzz_}"
  rm -rf "$work"
  mkdir -p "$work" "$build/fuzz-logs"
  [ -d "$kept" ] && cp -r "$kept/." "$work/"
  [ -d "$seed_dir" ] && cp -r "$seed_dir/." "$work/"
  local extra=()
  case "$name" in
    fuzz_interp_*) extra+=("-dict=$dict") ;;
  esac
  if ! "$build/fuzz/$name" "$work" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$crashes/$name-" "${extra[@]}" \
       >"$build/fuzz-logs/$name.log" 2>&1; then
    echo "$prog: $name failed; see $build/fuzz-logs/$name.log" >&2
    tail -n 40 "$build/fuzz-logs/$name.log" >&2
    return 1
  fi
  if [ "$keep" = 1 ]; then
    local fresh="$build/fuzz-kept/$name"
    rm -rf "$fresh"
    mkdir -p "$fresh"
    "$build/fuzz/$name" -merge=1 "$fresh" "$work" >>"$build/fuzz-logs/$name.log" 2>&1
    rm -rf "$kept"
    mkdir -p "$(dirname "$kept")"
    mv "$fresh" "$kept"
  fi
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$build/fuzz-logs/$name.log" | tail -n 1 || true)
  echo "$name: ${runs:-?} runs, $cov"
}

status=0
pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do
  wait "$p" || status=1
done
exit $status
