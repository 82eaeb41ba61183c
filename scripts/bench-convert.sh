#!/usr/bin/env bash
# mirako-convert against ImageMagick as whole processes, side by side in one run, pinned to one
# CPU, on real photos: a freely licensed photo from a Debian package (palapeli-data), cut to 4:3,
# enlarged to 3, 12 and 48 megapixels with a fixed grain (about 3 bits a pixel at quality 90, as
# camera files are), as JPEG, and at 12 megapixels as PNG. Everything is made in a temporary
# folder and removed afterwards. ImageMagick runs in its plain form and, for JPEG, with the
# scaled decode it offers (-define jpeg:size= before the input).
#
#   scripts/bench-convert.sh [BUILD_DIR]
#   CPU=2 RUNS=15 OTHER=/path/to/another/mirako-convert scripts/bench-convert.sh
#   scripts/bench-convert.sh --make-photos DIR      only make the photos (for bench/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

make_photos() {  # DIR: the photos and the EGA palette for -remap, made in DIR
  local dir=$1
  mkdir -p "$dir"
  (cd "$dir" && apt-get download palapeli-data >/dev/null 2>&1)
  dpkg -x "$dir"/palapeli-data_*.deb "$dir/pkg"
  local src=$dir/pkg/usr/share/palapeli/collection/european-honey-bee.jpg  # 1620 x 1280, CC BY-SA
  convert xc:'#000000' xc:'#0000AA' xc:'#00AA00' xc:'#00AAAA' xc:'#AA0000' xc:'#AA00AA' \
    xc:'#AA5500' xc:'#AAAAAA' xc:'#555555' xc:'#5555FF' xc:'#55FF55' xc:'#55FFFF' \
    xc:'#FF5555' xc:'#FF55FF' xc:'#FFFF55' xc:'#FFFFFF' +append "$dir/EGA16.png"
  photo() {  # W H OUT [options]
    local w=$1 h=$2 out=$3
    shift 3
    convert "$src" -gravity center -crop 1620x1215+0+0 +repage -filter Lanczos -resize "${w}x${h}!" \
      -seed 7 -attenuate 0.7 +noise Gaussian "$@" "$dir/$out"
  }
  photo 2000 1500 p3.jpg -sampling-factor 2x2 -quality 90
  photo 4000 3000 p12.jpg -sampling-factor 2x2 -quality 90
  photo 8000 6000 p48.jpg -sampling-factor 2x2 -quality 90
  photo 4000 3000 p12.png
  rm -rf "$dir/pkg" "$dir"/palapeli-data_*.deb
}
if [ "${1:-}" = "--make-photos" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --make-photos DIR" >&2; exit 2; }
  make_photos "$2"
  exit 0
fi

build=$(cd "${1:-$top/build}" && pwd)
tool=$build/tools/convert/mirako-convert
[ -x "$tool" ] || { echo "$0: $tool not built" >&2; exit 1; }
for t in hyperfine convert taskset /usr/bin/time python3; do
  command -v "$t" >/dev/null || { echo "$0: $t is needed (scripts/deps.sh)" >&2; exit 1; }
done
cpu=${CPU:-1}
runs=${RUNS:-11}
other=${OTHER:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_photos "$work"

im=(convert)
plain() { echo "taskset -c $cpu ${im[*]} $1 -resize 640x350! -dither FloydSteinberg -remap $work/EGA16.png $work/im.pcx"; }
scaled() { echo "taskset -c $cpu ${im[*]} -define jpeg:size=1280x960 $1 -resize 640x350! -dither FloydSteinberg -remap $work/EGA16.png $work/im.pcx"; }
ours() { echo "taskset -c $cpu $1 $2 -o $work/OUT.PCX --force"; }

median_ms() {  # JSON file, command index
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]; print("%.0f" % (r["median"]*1000))' "$1" "$2"
}
peak_mb() {  # the command's peak resident memory in MB (median of 3)
  local v=()
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/rss" -f '%M' $1 >/dev/null 2>&1
    v+=("$(tail -1 "$work/rss")")
  done
  printf '%s\n' "${v[@]}" | sort -n | sed -n 2p | awk '{printf "%.0f", $1/1024}'
}

printf '%-10s %8s %8s %8s %10s %10s %9s %9s' input bpp ours_ms IM_ms IM_size_ms "IM/ours" "IMsz/ours" ours_MB
[ -n "$other" ] && printf ' %9s %9s' other_ms other_MB
printf '\n'
for f in p3.jpg p12.jpg p48.jpg p12.png; do
  in=$work/$f
  read -r w h < <(identify -format '%w %h\n' "$in")
  bpp=$(awk -v s="$(stat -c %s "$in")" -v p=$((w * h)) 'BEGIN { printf "%.2f", s * 8 / p }')
  cmds=("$(ours "$tool" "$in")" "$(plain "$in")")
  case $f in *.jpg) cmds+=("$(scaled "$in")") ;; esac
  [ -n "$other" ] && cmds+=("$(ours "$other" "$in")")
  hyperfine -N --style none --warmup 2 --runs "$runs" --export-json "$work/r.json" "${cmds[@]}" >/dev/null 2>&1
  o=$(median_ms "$work/r.json" 0)
  p=$(median_ms "$work/r.json" 1)
  s=-
  next=2
  case $f in *.jpg) s=$(median_ms "$work/r.json" 2); next=3 ;; esac
  ratio() { [ "$1" = - ] && echo - || awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1fx", a / b }'; }
  printf '%-10s %8s %8s %8s %10s %10s %9s %9s' "$f" "$bpp" "$o" "$p" "$s" "$(ratio "$p" "$o")" \
    "$(ratio "$s" "$o")" "$(peak_mb "$(ours "$tool" "$in")")"
  [ -n "$other" ] && printf ' %9s %9s' "$(median_ms "$work/r.json" $next)" "$(peak_mb "$(ours "$other" "$in")")"
  printf '\n'
done
echo "(whole processes pinned to CPU $cpu, medians of $runs runs after 2 warm-ups; MB is peak resident memory)"
