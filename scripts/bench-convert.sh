#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The MIRAKO developers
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
for t in convert identify taskset python3; do
  command -v "$t" >/dev/null || { echo "$0: $t is needed (scripts/deps.sh)" >&2; exit 1; }
done
cpu=${CPU:-1}
runs=${RUNS:-11}
other=${OTHER:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_photos "$work"

# Interleaved rounds: every command once per round, so a change in the machine's load touches
# all sides alike; the median of the rounds is reported, with the peak resident memory.
python3 - "$work" "$tool" "$cpu" "$runs" "$other" <<'PY'
import os, statistics, subprocess, sys, time
work, tool, cpu, runs, other = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
remap = ["-resize", "640x350!", "-dither", "FloydSteinberg", "-remap", work + "/EGA16.png", work + "/im.pcx"]
def run(cmd):
    start = time.perf_counter()
    p = subprocess.Popen(["taskset", "-c", cpu] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit("failed: " + " ".join(cmd))
    return (time.perf_counter() - start) * 1000, usage.ru_maxrss / 1024
print("%-9s %5s | %9s %9s %9s | %8s %8s | %8s %8s" % ("input", "bpp", "ours ms", "IM ms", "IM size", "IM/ours", "size/our", "ours MB", "IM MB"), end="")
print(" | %9s %8s" % ("other ms", "other MB") if other else "")
for f in ["p3.jpg", "p12.jpg", "p48.jpg", "p12.png"]:
    src = work + "/" + f
    cmds = {"ours": [tool, src, "-o", work + "/OUT.PCX", "--force"], "im": ["convert", src] + remap}
    if f.endswith(".jpg"):
        cmds["size"] = ["convert", "-define", "jpeg:size=1280x960", src] + remap
    if other:
        cmds["other"] = [other, src, "-o", work + "/OTHER.PCX", "--force"]
    times = {k: [] for k in cmds}
    rss = {k: [] for k in cmds}
    for r in range(runs + 1):
        for k, c in cmds.items():
            t, m = run(c)
            if r > 0:  # the first round warms the caches
                times[k].append(t)
                rss[k].append(m)
    med = {k: statistics.median(v) for k, v in times.items()}
    mem = {k: statistics.median(v) for k, v in rss.items()}
    w, h = map(int, subprocess.check_output(["identify", "-format", "%w %h", src]).split())
    bpp = os.path.getsize(src) * 8 / (w * h)
    size = med.get("size")
    print("%-9s %5.2f | %9.0f %9.0f %9s | %7.1fx %8s | %8.0f %8.0f" % (
        f, bpp, med["ours"], med["im"], "%.0f" % size if size else "-", med["im"] / med["ours"],
        "%.1fx" % (size / med["ours"]) if size else "-", mem["ours"], mem["im"]), end="")
    print(" | %9.0f %8.0f" % (med["other"], mem["other"]) if other else "", flush=True)
print("(whole processes pinned to CPU %s, interleaved, medians of %d rounds after one warm-up round;"
      " MB is peak resident memory)" % (cpu, runs))
PY
