#!/usr/bin/env bash
# How often the window host wakes and how much of a core it takes under Xvfb, in the game's
# title menu, in play (fire held, the ship sweeping) and in the idle editor, each with the
# default scaling and beside it with --scale nearest (the cheapest drawing path) measured in
# the same run. Wake-ups are the context switches of all the process's threads (voluntary and
# not) per second of wall time; a display frame every 1/60 s is the floor they are set
# against. Several runs each: min and median.
# Usage: bench/host_window_wakeups.sh BUILD_DIR [SECONDS] [RUNS]   (prints key=value lines)
set -uo pipefail
build="$(cd "${1:?usage: bench/host_window_wakeups.sh BUILD_DIR [SECONDS] [RUNS]}" && pwd)"
seconds="${2:-5}"
runs="${3:-3}"
game="$build/src/game/zkgame"
editor="$build/src/editor/zkedit"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "wakeups_missing=$tool is not installed"; exit 0; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/zk_wakeups.XXXXXX")"
# shellcheck source=window_measure.sh
. "$(dirname "$0")/window_measure.sh"
trap '[ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$work" || { echo "wakeups_missing=Xvfb did not start"; exit 0; }
cp "$build"/assets/*.pcx "$build"/assets/zklevel.* "$work"/
cd "$work" || exit 1

for scale in sharp nearest; do
  declare -A wake=() cpu=()
  for _ in $(seq 1 "$runs"); do
    rm -rf config && export XDG_CONFIG_HOME="$work/config"
    "$game" --scale "$scale" >/dev/null 2>&1 &
    gpid=$!
    wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zarvo Krenith$' 2>/dev/null | head -1)
    sleep 1
    read -r w c < <(measure "$gpid"); wake[menu]+="$w "; cpu[menu]+="$c "
    if [ -n "$wid" ]; then
      xdotool windowfocus --sync "$wid" 2>/dev/null
      xdotool key --window "$wid" Return
      sleep 1.5
      xdotool keydown --window "$wid" Control_L
      ( while :; do
          xdotool keydown --window "$wid" Left; sleep 1; xdotool keyup --window "$wid" Left
          xdotool keydown --window "$wid" Right; sleep 1; xdotool keyup --window "$wid" Right
        done ) &
      keys=$!
      read -r w c < <(measure "$gpid"); wake[play]+="$w "; cpu[play]+="$c "
      kill "$keys" 2>/dev/null; wait "$keys" 2>/dev/null
      xdotool keyup --window "$wid" Control_L Left Right 2>/dev/null
    fi
    kill "$gpid" 2>/dev/null; wait "$gpid" 2>/dev/null
    "$editor" --scale "$scale" >/dev/null 2>&1 &
    epid=$!
    timeout 10 xdotool search --sync --onlyvisible --name 'level editor' >/dev/null 2>&1
    sleep 1
    read -r w c < <(measure "$epid"); wake[editor]+="$w "; cpu[editor]+="$c "
    kill -9 "$epid" 2>/dev/null; wait "$epid" 2>/dev/null
  done
  for what in menu play editor; do
    # shellcheck disable=SC2086
    read -r wmin wmed < <(stats ${wake[$what]:-})
    # shellcheck disable=SC2086
    read -r cmin cmed < <(stats ${cpu[$what]:-})
    echo "wakeups_${what}_${scale}=$wmin $wmed"
    echo "cpu_${what}_${scale}=$cmin $cmed"
  done
  unset wake cpu
done
