#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
#   scripts/test.sh [build-dir] [extra cmake arguments...]
# Environment: CV_WERROR=ON turns warnings into errors, CV_SANITIZE=ON builds
# with AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE="${CV_BUILD_TYPE:-Debug}" \
  -DCV_WERROR="${CV_WERROR:-OFF}" \
  -DCV_SANITIZE="${CV_SANITIZE:-OFF}" "$@"
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
