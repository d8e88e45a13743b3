#!/usr/bin/env bash
# Installs what the build needs, builds the Release configuration and runs
# the kernel start-up demo: it starts and stops the kernel in the renderer
# front end's order and prints the modules, versions and diagnostics it saw.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target cv_demo
CV_DIR="$root/data" "$build/bench/cv_demo" "$@"
