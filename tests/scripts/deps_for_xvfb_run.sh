#!/usr/bin/env bash
# The commands the README's xvfb-run examples need come from packages that
# scripts/deps.sh installs (it leaves recommended packages out, so each one
# must be named) or from essential packages every Debian system has. Then
# xvfb-run runs a program on a screen of its own, as the README shows.
#   deps_for_xvfb_run.sh scripts/deps.sh
set -euo pipefail
deps=$1
# Skipped (77) only where there is no Xvfb or no Debian package database.
command -v Xvfb >/dev/null && command -v dpkg >/dev/null || exit 77
listed=$(sed -n '/^PACKAGES=(/,/^)/p' "$deps" | tr -s ' \t()' '\n\n\n\n')
commands=(xvfb-run Xvfb xauth mcookie getopt mktemp)
# A merged /usr keeps a file under /bin in the package lists: both are asked.
files=()
for command in "${commands[@]}"; do
  path=$(command -v "$command") || { echo "$command is not installed"; exit 1; }
  files+=("$(readlink -f "$path")" "/bin/$command" "/usr/bin/$command")
done
owners=$(dpkg -S "${files[@]}" 2>/dev/null || true)
status=0
for command in "${commands[@]}"; do
  package=$(grep -m1 -E ": .*/$command\$" <<<"$owners" | cut -d: -f1 | cut -d, -f1)
  [ -n "$package" ] || { echo "no package owns $command"; status=1; continue; }
  essential=$(dpkg-query -W -f='${Essential}' "$package")
  if [ "$essential" != yes ] && ! grep -qx "$package" <<<"$listed"; then
    echo "$command comes from $package, which $deps does not install"
    status=1
  fi
done
xvfb-run -a -s '-screen 0 64x48x24' sh -c 'test -n "$DISPLAY"' || { echo "xvfb-run did not run"; status=1; }
exit $status
