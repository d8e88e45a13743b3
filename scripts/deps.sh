#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Skips apt-get entirely when everything is already present. Recommended
# packages are left out, so what they would bring and a step needs is named
# here: xvfb-run needs xauth. xdotool types on the X server in the tests,
# and xclip is the other program the clipboard tests copy to and from.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libpng-dev libpolyclipping-dev
  fonts-dejavu-core fonts-urw-base35 fonts-noto-mono
  libtiff-dev ghostscript
  clang libclang-rt-14-dev
  libx11-dev xvfb xauth xdotool xclip
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
