#!/usr/bin/env bash
# Installs what the build needs, builds the Release configuration's programs
# (every one README.md names, in build-release/) and runs the kernel start-up
# demo: it starts and stops the kernel in the renderer front end's order and
# prints the modules, versions and diagnostics it saw.
# Then it makes a small sample photograph and runs the filter on it through
# the emberline command, as an image editor would: the command types the
# text into the filter's window and presses OK, and the rendered text comes
# back over the photograph.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
# Every program README.md names, so that each is where it says after this.
cmake --build "$build" --target programs
CV_DIR="$root/data" "$build/bench/cv_demo" "$@"

sample="$build/sample"
mkdir -p "$sample"
"$build/tools/emberline_sample" "$sample/photo.png"
"$build/tools/emberline" "$sample/photo.png" -o "$sample/photo-emberline.png" \
  --desktop 400x300 --preview-out "$sample/photo-preview.png" \
  --set text="Hello 3D" --set font="DejaVu Sans" --press OK
echo "emberline: $sample/photo.png -> $sample/photo-emberline.png (preview: $sample/photo-preview.png)"
