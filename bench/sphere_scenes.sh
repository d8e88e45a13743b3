#!/bin/sh
# Processor time and peak memory of cvshell rendering N spheres, each with
# a matte material of its own, in a grid before a point light: ray traced
# (CV_EXECUTE_REN_RTFULL, octree budget 1e9 bytes) into a 64 x 48 TIFF, or
# scanline (CV_EXECUTE_REN_FULL) into a 640 x 480 one. Given two cvshells
# (say this tree's and an older one's), runs them in turns, each on the
# processor named by CORE (default 7, through taskset when there is one),
# and prints per scene the median user + system seconds and peak resident
# kilobytes of each and their ratios.
#   bench/sphere_scenes.sh [--runs N] [--scanline] CVSHELL [OLD_CVSHELL] [N ...]
# Default sizes: 250 500 1000 2000 ray traced, 4000 scanline.
set -eu
runs=5
mode=rt
case ${1:-} in --help | -h)
  sed -n '2,11p' "$0"
  exit 0
  ;;
esac
while :; do
  case ${1:-} in
  --runs) runs=$2; shift 2 ;;
  --scanline) mode=scan; shift ;;
  *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "sphere_scenes.sh: no cvshell given (--help)" >&2; exit 1; }
new=$1
shift
old=
if [ $# -ge 1 ] && [ -x "$1" ]; then old=$1; shift; fi
for shell in $new $old; do
  [ -x "$shell" ] || { echo "sphere_scenes.sh: no cvshell at $shell" >&2; exit 1; }
done
# The runs start in a folder of their own.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
new=$(absolute "$new")
[ -n "$old" ] && old=$(absolute "$old")
[ -x /usr/bin/time ] || { echo "sphere_scenes.sh: needs /usr/bin/time" >&2; exit 1; }
if [ $# -eq 0 ]; then
  if [ $mode = rt ]; then set -- 250 500 1000 2000; else set -- 4000; fi
fi
pin=
command -v taskset >/dev/null && pin="taskset -c ${CORE:-7}"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
data=${CV_DIR:-$(cd "$(dirname "$0")/../data" && pwd)}

# The script of n spheres.
scene() {
  awk -v n="$1" -v mode="$mode" 'BEGIN {
    side = int(sqrt(n)) + 1
    if (mode == "rt") { w = 64; h = 48; run = "CV_EXECUTE_REN_RTFULL" }
    else { w = 640; h = 480; run = "CV_EXECUTE_REN_FULL" }
    print "v = CvViewCreate"
    print "CvViewSet v"
    printf "CvViewSetResolution v %d %d 1\n", w, h
    print "CvViewSetPinhole v [ 0 0 40 ] [ 0 0 0 ] [ 0 1 0 ] CV_PROJ_PERSPECTIVE 40"
    print "CvViewSetClipping v 1 100"
    names = ""
    for (k = 0; k < n; k++) {
      x = (k % side) * 24.0 / side - 12; y = int(k / side) * 24.0 / side - 12
      printf "s%d = CvPrimitiveCreateSphere [ %.4f %.4f 0 ] %.4f\n", k, x, y, 10.0 / side
      printf "m%d = CvMaterialCreate\n", k
      printf "CvMaterialSetShaderByPrototype m%d CV_SHADER_CLASS_REFLECTANCE \"matte\"\n", k
      printf "CvMaterialSetColour m%d [ %.3f %.3f 0.5 ]\n", k, (k % 7) / 7.0, (k % 5) / 5.0
      printf "CvPrimitiveSetMaterial s%d m%d\n", k, k
      names = names " s" k
    }
    printf "scene = CvPrimitiveListCreate %d [%s ]\n", n, names
    print "CvPrimitiveListSet scene"
    print "lamp = CvShaderCreate CV_SHADER_CLASS_LIGHT \"point\""
    print "ADV = CvDataCreate"
    print "CvDataSetPoint ADV [ 0 0 40 ]"
    print "CvShaderSetArg lamp \"location\" ADV"
    print "lights = CvShaderListCreate 1 [ lamp ]"
    print "CvLightListSet lights"
    print "CvDataSetNat32 ADV 1000000000"
    print "CvControlSet CV_CONTROL_OCTTREE_BYTES ADV"
    print "image = CvFileOpen \"scene.tif\" CV_FILE_WRITE"
    print "CvDataSetGenericPtr ADV image"
    print "CvDriverSet cvdrvtif"
    print "CvControlSet CV_CONTROL_DRIVER_FILE ADV"
    print "CvExecute " run
    print "CvFileClose image"
  }'
}

# One run: "seconds kilobytes".
run() {
  (cd "$dir" && CV_DIR=$data /usr/bin/time -f '%U %S %M' -o "$dir/time" $pin "$1" "$2" \
    >/dev/null 2>"$dir/err") || { echo "sphere_scenes.sh: $1 $2 failed:" >&2; cat "$dir/err" >&2; exit 1; }
  awk '{ printf "%.3f %d\n", $1 + $2, $3 }' "$dir/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-6s %-5s %10s %10s' spheres mode "s" "MB"
[ -n "$old" ] && printf ' %10s %10s %7s %7s' "old s" "old MB" "time x" "mem x"
echo
for n in "$@"; do
  scene "$n" >"$dir/scene$n.cv"
  : >"$dir/new" && : >"$dir/old"
  k=0
  while [ $k -lt "$runs" ]; do
    run "$new" "$dir/scene$n.cv" >>"$dir/new"
    [ -n "$old" ] && run "$old" "$dir/scene$n.cv" >>"$dir/old"
    k=$((k + 1))
  done
  t=$(cut -d' ' -f1 "$dir/new" | median)
  m=$(cut -d' ' -f2 "$dir/new" | median)
  printf '%-6s %-5s %10s %10.1f' "$n" $mode "$t" "$(echo "$m" | awk '{ print $1 / 1024 }')"
  if [ -n "$old" ]; then
    ot=$(cut -d' ' -f1 "$dir/old" | median)
    om=$(cut -d' ' -f2 "$dir/old" | median)
    awk -v t="$t" -v m="$m" -v ot="$ot" -v om="$om" \
      'BEGIN { printf " %10s %10.1f %7.2f %7.2f", ot, om / 1024, t / ot, m / om }'
  fi
  echo
done
