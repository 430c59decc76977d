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
# A display number of its own: the server names the first free one once it is ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "floor_missing=Xvfb did not start"; exit 0; }
export DISPLAY=":$(head -1 "$work/display")"
cp "$build"/assets/*.pcx "$build"/assets/zklevel.* "$work"/
cd "$work" || exit 1

switches() {  # pid: context switches of all its threads so far
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
# CPU time of all its threads so far in nanoseconds (the scheduler's count: clock ticks are
# too coarse for a program that takes a fraction of a per cent).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'; }
# Wake-ups a second and per cent of a core over `seconds`.
measure() {  # pid
  local s0 c0 t0 s1 c1 t1
  s0=$(switches "$1"); c0=$(cpu_ns "$1"); t0=${EPOCHREALTIME/[.,]/}
  sleep "$seconds"
  s1=$(switches "$1"); c1=$(cpu_ns "$1"); t1=${EPOCHREALTIME/[.,]/}
  awk -v s="$((s1 - s0))" -v c="$((c1 - c0))" -v t="$((t1 - t0))" \
    'BEGIN { w = t / 1e6; printf "%.0f %.3f\n", s / w, 100 * c / 1e9 / w }'
}
stats() {  # values...: "min median"
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%s %s\n", v[1], v[int((NR + 1) / 2)] }'
}

declare -A wake=() cpu=()
for _ in $(seq 1 "$runs"); do
  "$floor" $((seconds + 3)) >/dev/null 2>&1 &
  fpid=$!
  sleep 1
  read -r w c < <(measure "$fpid"); wake[floor]+="$w "; cpu[floor]+="$c "
  kill "$fpid" 2>/dev/null; wait "$fpid" 2>/dev/null

  rm -rf config && export XDG_CONFIG_HOME="$work/config"
  "$game" >/dev/null 2>&1 &
  gpid=$!
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zarvo Krenith$' 2>/dev/null | head -1)
  sleep 1
  read -r w c < <(measure "$gpid"); wake[menu]+="$w "; cpu[menu]+="$c "
  if [ -n "$wid" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" Return
    sleep 1.5
    read -r w c < <(measure "$gpid"); wake[play]+="$w "; cpu[play]+="$c "
    xdotool keydown --window "$wid" Left
    sleep 0.5
    read -r w c < <(measure "$gpid"); wake[held]+="$w "; cpu[held]+="$c "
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
for scene in menu play held; do
  [ -n "${cpu[$scene]:-}" ] || continue
  # shellcheck disable=SC2086
  read -r cmin cmed < <(stats ${cpu[$scene]})
  echo "floor_${scene}_cpu=$cmin $cmed"
  echo "floor_${scene}_ratio=$(ratio "$cmin" "$fmin") $(ratio "$cmed" "$fmed")"
  # shellcheck disable=SC2086
  echo "floor_${scene}_wakeups=$(stats ${wake[$scene]})"
done
