#!/usr/bin/env bash
# The window host's CPU and wake-ups under Xvfb set against a floor measured in the same run:
# zk_present_floor, which puts a 960x720 picture by MIT-SHM every display frame and does
# nothing else. Scenes: the game's title menu, play with no key held (the level running on
# its own), and play with a key held down all the while (the X server's autorepeat of it
# reaching the window). Each run measures the floor and every scene on one X server, one
# after the other; the lines give min and median over the runs, and the ratio of the medians
# to the floor's.
# Usage: bench/host_window_floor.sh BUILD_DIR [SECONDS] [RUNS]   (prints key=value lines)
set -uo pipefail
build="$(cd "${1:?usage: bench/host_window_floor.sh BUILD_DIR [SECONDS] [RUNS]}" && pwd)"
seconds="${2:-5}"
runs="${3:-5}"
game="$build/src/game/zkgame"
floor="$build/bench/zk_present_floor"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "floor_missing=$tool is not installed"; exit 0; }
done
[ -x "$floor" ] || { echo "floor_missing=zk_present_floor is not built (no libX11 or Xext)"; exit 0; }

work="$(mktemp -d "${TMPDIR:-/tmp}/zk_floor.XXXXXX")"
# shellcheck source=window_measure.sh
. "$(dirname "$0")/window_measure.sh"
trap '[ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$work" || { echo "floor_missing=Xvfb did not start"; exit 0; }
cp "$build"/assets/*.pcx "$build"/assets/zklevel.* "$work"/
cd "$work" || exit 1

declare -A wake=() cpu=() xcpu=()
# The program's figures, and beside them the X server's CPU over the same seconds: what the
# program hands the server to do is not free either.
both() {  # scene pid
  local xm
  measure "$xpid" > "$work/x.txt" &
  xm=$!
  read -r w c < <(measure "$2")
  wait "$xm"
  wake[$1]+="$w "; cpu[$1]+="$c "
  xcpu[$1]+="$(cut -d' ' -f2 "$work/x.txt") "
}
for _ in $(seq 1 "$runs"); do
  "$floor" $((seconds + 3)) >/dev/null 2>&1 &
  fpid=$!
  sleep 1
  both floor "$fpid"
  kill "$fpid" 2>/dev/null; wait "$fpid" 2>/dev/null

  rm -rf config && export XDG_CONFIG_HOME="$work/config"
  "$game" >/dev/null 2>&1 &
  gpid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zarvo Krenith$' 2>/dev/null | head -1)
  sleep 1
  both menu "$gpid"
  if [ -n "$wid" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" Return
    sleep 1.5
    both play "$gpid"
    xdotool keydown --window "$wid" Left
    sleep 0.5
    both held "$gpid"
    xdotool keyup --window "$wid" Left 2>/dev/null
  fi
  kill "$gpid" 2>/dev/null; wait "$gpid" 2>/dev/null
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }'; }
# shellcheck disable=SC2086
read -r fmin fmed < <(stats ${cpu[floor]})
echo "floor_cpu=$fmin $fmed"
# shellcheck disable=SC2086
echo "floor_wakeups=$(stats ${wake[floor]})"
# shellcheck disable=SC2086
echo "floor_xserver_cpu=$(stats ${xcpu[floor]})"
for scene in menu play held; do
  [ -n "${cpu[$scene]:-}" ] || continue
  # shellcheck disable=SC2086
  read -r cmin cmed < <(stats ${cpu[$scene]})
  echo "floor_${scene}_cpu=$cmin $cmed"
  echo "floor_${scene}_ratio=$(ratio "$cmin" "$fmin") $(ratio "$cmed" "$fmed")"
  # shellcheck disable=SC2086
  echo "floor_${scene}_wakeups=$(stats ${wake[$scene]})"
  # shellcheck disable=SC2086
  echo "floor_${scene}_xserver_cpu=$(stats ${xcpu[$scene]})"
done
