#!/usr/bin/env bash
# Checks that the lines a change touched keep the style of their folder's
# .clang-format. Only the changed lines are formatted (clang-format-diff), so
# files nobody changed, files only moved, and the untouched lines of a
# changed file are never judged.
#   scripts/check-format.sh [BASE]
# BASE (or the environment's CV_FORMAT_BASE) is the commit the change is
# measured from; by default the merge base with main, or on main itself the
# first parent of HEAD. Exits 1 and prints the diff that would fix the style.
set -euo pipefail
program=check-format
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

base=${1:-${CV_FORMAT_BASE:-}}
if [ -z "$base" ]; then
  if git rev-parse -q --verify main >/dev/null &&
     [ "$(git rev-parse HEAD)" != "$(git rev-parse main)" ]; then
    base=$(git merge-base HEAD main)
  elif git rev-parse -q --verify HEAD^ >/dev/null; then
    base=HEAD^
  else
    echo "$program: no earlier commit to compare with; nothing checked" >&2
    exit 0
  fi
fi

formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "$program: clang-format is not installed (bash scripts/deps.sh installs it)" >&2
  exit 1
fi

# The changed lines, renamed files followed (a file only moved has none),
# formatted by clang-format-diff; any proposal fails the check.
differ=$(command -v clang-format-diff-14 || command -v clang-format-diff || true)
if [ -z "$differ" ]; then
  echo "$program: clang-format-diff is not installed (bash scripts/deps.sh installs it)" >&2
  exit 1
fi
out=$(git diff -U0 -M --no-color "$base" -- '*.c' '*.cpp' '*.h' | "$differ" -p1 -binary "$formatter")
[ -z "$out" ] && exit 0
echo "$out"
echo "$program: the changed lines above do not keep their folder's .clang-format style; fix them" \
  "with: git diff -U0 -M $base | $(basename "$differ") -p1 -i" >&2
exit 1
