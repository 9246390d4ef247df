#!/usr/bin/env bash
# Takes docs/screenshot.png: the real program in a virtual X server, a game of one bundled
# set in progress with two differences found. Needs a build (scripts/build.sh).
#
#   bash scripts/screenshot.sh [set-name]      (default 花园)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${KV_INSIDE_XVFB:-}" ]; then
    KV_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

set_name="${1:-花园}"
bin="$root/build/bin"
out="$root/docs/screenshot.png"
work="$(mktemp -d)"
"$bin/kelvadore" >"$work/log" 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true; rm -rf "$work"' EXIT

wid="$(xdotool search --sync --onlyvisible --name '^Kelvadore$' | head -1)"
sleep 1

# The list shows the sets in the folder's own order, as readdir gives it.
index="$(python3 -c '
import os, sys
entries = [f for f in os.listdir(sys.argv[1]) if f.lower().endswith(".dat")]
print(entries.index(sys.argv[2] + ".dat"))' "$bin/bmp" "$set_name")"
# Open the list, then pick the entry (rows of the open list are 22 pixels apart).
xdotool mousemove --window "$wid" 80 33 click 1
sleep 0.7
xdotool mousemove --window "$wid" 60 $((35 + 22 * index)) click 1
sleep 1

# Find two of the five differences the game drew by comparing the two panels on screen,
# and press on them in the right panel.
import -window "$wid" "$work/start.png"
convert "$work/start.png" "$work/start.ppm"
targets="$(python3 - "$work/start.ppm" "$bin/bmp/$set_name.dat" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)
width, height = int(fields[1]), int(fields[2])
pixels = fields[4]
def rgb(x, y):
    i = 3 * (y * width + x)
    return pixels[i:i + 3]
left, top, step = 10, 50, 456   # client origin of the left panel, the right one beside it
regions = []
for line in open(sys.argv[2], encoding="ascii"):
    key, _, value = line.strip().partition("=")
    if key.isdigit():
        regions.append([int(v) for v in value.split(",")])
scored = []
for l, t, w, h in regions:
    changed = 0
    for y in range(t // 15, (t + h) // 15):
        for x in range(l // 15, (l + w) // 15):
            a, b = rgb(left + x, top + y), rgb(left + step + x, top + y)
            changed += max(abs(a[k] - b[k]) for k in range(3)) > 40
    scored.append((changed, (l + w // 2) // 15 + left + step, (t + h // 2) // 15 + top))
scored.sort(reverse=True)
for changed, x, y in scored[:2]:
    print(x, y)
PY
)"
while read -r x y; do
    xdotool mousemove --window "$wid" "$x" "$y" click 1
    sleep 0.5
done <<<"$targets"
# Let the countdown run for a few seconds.
sleep 4
mkdir -p "$(dirname "$out")"
import -window "$wid" "$out"
echo "wrote $out"
