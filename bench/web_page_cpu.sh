#!/usr/bin/env bash
# The game in its native window and in its browser page, one after the other in one run, so
# the two figures come from the same machine in the same state: CPU while the first level is
# played (fire held, the ship moving) and at the title menu. The window under Xvfb (1280x1024,
# xdotool sends the keys), the page in headless Chromium without a GPU, shown 1280 x 960.
# Then the pages against floor pages in one run (bench/web_page_cpu.js), as ratios.
# Usage: bench/web_page_cpu.sh NATIVE_BUILD WEB_SITE GAME_FOLDER [SECONDS]
set -euo pipefail
build="$1"
site="$2"
gamedir="$3"
seconds="${4:-10}"
game="$(realpath "$build/src/game/zkgame")"
for tool in Xvfb xdotool node; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
display="${ZK_DISPLAY:-:$((100 + RANDOM % 800))}"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
(cd "$gamedir" && DISPLAY="$display" exec "$game" >/dev/null 2>&1) &
gpid=$!
sleep 2
share() { awk -v t="$1" -v s="$seconds" -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / s }'; }
a=$(ticks "$gpid"); x=$(ticks "$xpid"); sleep "$seconds"; b=$(ticks "$gpid"); y=$(ticks "$xpid")
echo "window title menu: zkgame $(share $((b - a))) %, X server $(share $((y - x))) % of one core"
DISPLAY="$display" xdotool search --name '^zkgame' windowfocus --sync key Return
sleep 3
DISPLAY="$display" xdotool keydown Control_L keydown Right
a=$(ticks "$gpid"); x=$(ticks "$xpid"); sleep "$seconds"; b=$(ticks "$gpid"); y=$(ticks "$xpid")
DISPLAY="$display" xdotool keyup Right keyup Control_L
echo "window first level: zkgame $(share $((b - a))) %, X server $(share $((y - x))) % of one core"
kill -TERM "$gpid"
wait "$gpid" 2>/dev/null || true
kill "$xpid"
wait "$xpid" 2>/dev/null || true
node "$(dirname "$0")/web_page_cpu.js" "$site" "$seconds"
