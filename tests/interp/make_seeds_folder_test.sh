#!/usr/bin/env bash
# make_seeds given a relative folder writes every seed there, the custom
# paths files the workspace writes among them, and nothing into the user's
# settings folder; a folder it cannot write fails with a message.
#   tests/interp/make_seeds_folder_test.sh <make_seeds>
set -euo pipefail
make_seeds=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/run"
cd "$work/run"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$make_seeds" seeds 2>"$work/err" || {
  echo "make_seeds failed on a relative folder:" >&2
  cat "$work/err" >&2
  exit 1
}
if [ -n "$(ls -A "$work/home")" ] || [ -e "$work/config" ]; then
  echo "make_seeds wrote into the user's settings folder:" >&2
  find "$work/home" "$work/config" >&2 2>/dev/null || true
  exit 1
fi
if [ -z "$(ls -A seeds/custom_paths)" ]; then
  echo "no custom paths seed in seeds/custom_paths" >&2
  exit 1
fi
# A folder whose custom paths cannot be written: a file stands in its place.
mkdir -p blocked
touch blocked/custom_paths
if HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$make_seeds" blocked 2>"$work/err"; then
  echo "make_seeds answered 0 with its custom paths seeds unwritten" >&2
  exit 1
fi
grep -q "custom paths" "$work/err" || {
  echo "no message naming the custom paths seeds:" >&2
  cat "$work/err" >&2
  exit 1
}
