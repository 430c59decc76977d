#!/usr/bin/env bash
# Measures the window host's CPU use under Xvfb while a program redraws on every tick
# (zk_host_load: timer at 127 Hz, a new frame copied to VGA memory each tick). Prints the
# program's own CPU time and the X server's per second of wall time, for a whole new frame
# each tick and for a still picture with one moving square, at two screen sizes. Given a game
# folder, also the game itself in its title menu and in the first level (needs xdotool).
# Usage: bench/host_window_cpu.sh BUILD_DIR [SECONDS] [GAME_FOLDER]
set -euo pipefail
build="$1"
seconds="${2:-10}"
gamedir="${3:-}"
load="$(realpath "$build/src/host/zk_host_load")"
game="$(realpath "$build/src/game/zkgame" 2>/dev/null || true)"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

# The windows open as a first run's do, whatever the player's own host.cfg remembers.
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

for screen in 1024x768x24 1920x1080x24; do
  display=":$((100 + RANDOM % 800))"
  Xvfb "$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  sleep 1
  for mode in full sparse; do
    args=(--seconds "$seconds")
    [ "$mode" = sparse ] && args+=(--sparse)
    before=$(ticks "$xpid")
    start=$(date +%s.%N)
    line=$(DISPLAY="$display" "$load" "${args[@]}" 2>&1 >/dev/null | tail -1)
    end=$(date +%s.%N)
    after=$(ticks "$xpid")
    hz=$(getconf CLK_TCK)
    xcpu=$(awk -v a="$before" -v b="$after" -v s="$start" -v e="$end" -v hz="$hz" \
      'BEGIN { printf "%.2f", 100 * (b - a) / hz / (e - s) }')
    echo "screen $screen, $mode frames: $line; X server $xcpu % of one core"
  done
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
done

# The game: CPU time of the process from /proc while it shows the menu, then a level.
if [ -n "$gamedir" ] && [ -x "$game" ] && command -v xdotool >/dev/null; then
  display=":$((100 + RANDOM % 800))"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  sleep 1
  hz=$(getconf CLK_TCK)
  (cd "$gamedir" && DISPLAY="$display" exec "$game" >/dev/null 2>&1) &
  gpid=$!
  sleep 2
  a=$(ticks "$gpid"); sleep "$seconds"; b=$(ticks "$gpid")
  awk -v t=$((b - a)) -v s="$seconds" -v hz="$hz" \
    'BEGIN { printf "zkgame title menu: %.2f %% of one core\n", 100 * t / hz / s }'
  DISPLAY="$display" xdotool search --name '^Zarvo Krenith$' windowfocus --sync key Return
  sleep 2
  a=$(ticks "$gpid"); sleep "$seconds"; b=$(ticks "$gpid")
  awk -v t=$((b - a)) -v s="$seconds" -v hz="$hz" \
    'BEGIN { printf "zkgame first level: %.2f %% of one core\n", 100 * t / hz / s }'
  kill -TERM "$gpid"
  wait "$gpid" 2>/dev/null || true
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
fi
