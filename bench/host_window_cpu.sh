#!/usr/bin/env bash
# Measures the window host's CPU use under Xvfb while a program redraws on every tick
# (zk_host_load: timer at 127 Hz, a new frame copied to VGA memory each tick). Prints the
# program's own CPU time and the X server's per second of wall time, for a whole new frame
# each tick and for a still picture with one moving square, at two screen sizes.
# Usage: bench/host_window_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail
build="$1"
seconds="${2:-10}"
load="$build/src/host/zk_host_load"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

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
