#!/usr/bin/env bash
# Every program README.md and the docs/ pages it links name under build/ or
# build-release/ (in tools/ or bench/) is one the build's `programs` target
# makes, at that place in the build folder, and scripts/run.sh builds that
# target: after it, and after scripts/test.sh, which builds everything, each
# program is where the README says.
#   readme_programs.sh README.md BUILD/programs.txt scripts/run.sh
set -euo pipefail
readme=$1 programs=$2 run=$3
status=0
if ! grep -q -- '--target programs' "$run"; then
  echo "$run does not build the programs target"
  status=1
fi
pages=("$readme")
for link in $(grep -oE '\(docs/[A-Za-z0-9_.-]+\.md' "$readme" | tr -d '(' | sort -u); do
  page="$(dirname "$readme")/$link"
  [ -f "$page" ] || { echo "$readme links $link, which is missing"; status=1; continue; }
  pages+=("$page")
done
named=$(grep -ohE 'build(-release)?/(tools|bench)/[A-Za-z0-9_]+' "${pages[@]}" | sort -u)
[ -n "$named" ] || { echo "$readme names no program"; exit 1; }
for path in $named; do
  place=${path#*/}
  if ! grep -qE "/$place\$" "$programs"; then
    echo "$readme names $path, which the programs target does not make"
    status=1
  fi
done
exit $status
