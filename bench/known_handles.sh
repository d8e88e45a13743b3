#!/bin/sh
# The time cvshell takes to destroy N data objects against the time it
# takes to make them: a script makes N (D1 .. DN = CvDataCreate), another
# makes and destroys them; the destroys' share is the difference. Prints
# the median of five runs of each, in seconds.
#   bench/known_handles.sh [CVSHELL] [N]
set -eu
shell=${1:-build/tools/cvshell}
n=${2:-40000}
case $shell in --help | -h)
  sed -n '2,6p' "$0"
  exit 0
  ;;
esac
[ -x "$shell" ] || { echo "known_handles.sh: no cvshell at $shell" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
awk -v n="$n" 'BEGIN { for (k = 1; k <= n; k++) printf "D%d = CvDataCreate\n", k }' >"$dir/make.cv"
cp "$dir/make.cv" "$dir/both.cv"
awk -v n="$n" 'BEGIN { for (k = 1; k <= n; k++) printf "CvDataDestroy D%d\n", k }' >>"$dir/both.cv"
# The median of five timed runs of a script.
median() {
  for run in 1 2 3 4 5; do
    start=$(date +%s.%N)
    CV_DIR=${CV_DIR:-$(dirname "$0")/../data} "$shell" "$1" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
  done | sort -n | sed -n 3p
}
make=$(median "$dir/make.cv")
both=$(median "$dir/both.cv")
awk -v n="$n" -v m="$make" -v b="$both" \
  'BEGIN { printf "%d data objects: made in %.3f s, destroyed in %.3f s\n", n, m, b - m }'
