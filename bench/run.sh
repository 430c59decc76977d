#!/usr/bin/env bash
# Runs every performance figure and writes the short report: the Google Benchmark targets
# (each beside its baseline from the same run), then the whole programs: start-up to the
# first menu frame headless and in a window, a minute of scripted play headless, the memory
# a long script costs, and the window host's CPU share at the menu and during play under
# Xvfb. Figures are set against their budgets as ratios, so a busy machine moves both sides
# of each.
# Usage: bench/run.sh BUILD_DIR [--docs FILE]   (--docs also puts the report into FILE)
set -uo pipefail
[ -n "${EPOCHREALTIME:-}" ] || { echo "run.sh needs bash 5 or later" >&2; exit 1; }

if [ "${1:-}" = "--window-part" ]; then
  window_part=1
  shift
fi
build="$(cd "${1:?usage: bench/run.sh BUILD_DIR [--docs FILE]}" && pwd)"
shift
docs=""
if [ "${1:-}" = "--docs" ]; then docs="$2"; fi
here="$(cd "$(dirname "$0")" && pwd)"
game="$build/src/game/zkgame"
bench="$build/bench/zk_bench"
hz=$(getconf CLK_TCK)

# Wall time comes from the shell's own clock (microseconds), which starts no process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The best of several runs: other work on a shared machine only ever adds time.
best() { sort -n | head -1; }

# A game folder of the built art and levels, in a scratch folder of its own.
make_gamedir() {
  local dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/zk_bench_game.XXXXXX")"
  cp "$build"/assets/*.pcx "$build"/assets/zklevel.* "$dir"/
  echo "shot first.png" > "$dir/first.txt"
  # A minute of play: into the game, then fire held while the ship sweeps left and right.
  {
    echo "clock 12:00:00.00"
    echo "wait 1000"
    echo "tap Return"
    echo "wait 1500"
    echo "press Left Ctrl"
    for _ in $(seq 1 15); do
      echo "press Left"; echo "wait 2000"; echo "release Left"
      echo "press Right"; echo "wait 2000"; echo "release Right"
    done
  } > "$dir/minute.txt"
  # The same run up to the first moment of play: its wall time is the start-up and the way
  # into the game, which the minute's figure leaves out.
  head -5 "$dir/minute.txt" > "$dir/lead.txt"
  echo "$dir"
}

# Machine time a script covers, in milliseconds (a tap is two waits of 40 ms).
script_ms() { awk '$1 == "wait" { t += $2 } $1 == "tap" { t += 80 } END { print t }' "$1"; }

# ---- the window part: run under xvfb-run by the main part --------------------------------
if [ -n "${window_part:-}" ]; then
  out="$docs"
  dir="$(make_gamedir)"
  cd "$dir" || exit 1
  # The window opens as a first run's does, whatever the player's own host.cfg remembers.
  export XDG_CONFIG_HOME="$dir/config"
  samples=()
  for _ in 1 2 3 4 5; do
    rm -f first.png
    t0=${EPOCHREALTIME/[.,]/}000
    "$game" --replay first.txt >/dev/null 2>&1
    t1=${EPOCHREALTIME/[.,]/}000
    [ -f first.png ] && samples+=($(( (t1 - t0) / 1000000 )))
  done
  echo "window_start_ms=$(printf '%s\n' "${samples[@]}" | best)" >> "$out"

  # CPU share of the game and of the X server over `seconds` of wall time.
  seconds=10
  share() {  # pid
    local b xb t0 a xa t1
    b=$(cpu_ticks "$1"); xb=$(cpu_ticks "$xpid"); t0=${EPOCHREALTIME/[.,]/}000
    sleep "$seconds"
    a=$(cpu_ticks "$1"); xa=$(cpu_ticks "$xpid"); t1=${EPOCHREALTIME/[.,]/}000
    awk -v a="$a" -v b="$b" -v xa="$xa" -v xb="$xb" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
      'BEGIN { s = (t1 - t0) / 1e9; printf "%.2f %.2f\n", 100 * (a - b) / hz / s, 100 * (xa - xb) / hz / s }'
  }
  # Our own X server: the one serving this display.
  xpid=0
  for p in /proc/[0-9]*; do
    [ "$(cat "$p/comm" 2>/dev/null)" = Xvfb ] || continue
    tr '\0' ' ' < "$p/cmdline" 2>/dev/null | grep -q "Xvfb $DISPLAY " && xpid=${p#/proc/}
  done
  # The recording tells that the keys sent reached the game; it changes nothing it does.
  "$game" --record "$dir/keys.txt" >/dev/null 2>&1 &
  gpid=$!
  sleep 2
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zarvo Krenith$' 2>/dev/null | head -1)
  read -r menu xmenu < <(share "$gpid")
  echo "window_menu_pct=$menu" >> "$out"
  echo "xserver_menu_pct=$xmenu" >> "$out"
  if [ -n "$wid" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" Return
    sleep 1.5
    xdotool keydown --window "$wid" Control_L
    ( for _ in $(seq 1 6); do
        xdotool keydown --window "$wid" Left; sleep 1; xdotool keyup --window "$wid" Left
        xdotool keydown --window "$wid" Right; sleep 1; xdotool keyup --window "$wid" Right
      done ) &
    keys=$!
    read -r play xplay < <(share "$gpid")
    kill "$keys" 2>/dev/null; wait "$keys" 2>/dev/null
    xdotool keyup --window "$wid" Control_L Left Right 2>/dev/null
    echo "window_play_pct=$play" >> "$out"
    echo "xserver_play_pct=$xplay" >> "$out"
  fi
  kill "$gpid" 2>/dev/null
  wait "$gpid" 2>/dev/null
  echo "window_keys=$(grep -c '^press' "$dir/keys.txt" 2>/dev/null)" >> "$out"
  cd / && rm -rf "$dir"
  exit 0
fi

# ---- the main part ------------------------------------------------------------------------
[ -x "$bench" ] || { echo "run.sh: $bench is not built (Google Benchmark missing?)" >&2; exit 1; }
[ -x "$game" ] || { echo "run.sh: $game is not built" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/zk_bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
json="$work/bench.json"
figures="$work/figures"
: > "$figures"

echo "== benchmarks"
"$bench" --benchmark_out="$json" --benchmark_out_format=json --benchmark_min_time=0.5 || exit 1

# A field of a benchmark by its full name, from the JSON report (one field a line).
column() {
  awk -v want="$1" -v key="$2" '
    /^ *"name": / { name = $0; sub(/^ *"name": "/, "", name); sub(/",?$/, "", name) }
    name == want && $0 ~ "^ *\"" key "\": " {
      v = $0; sub(/^[^:]*: */, "", v); sub(/,$/, "", v); gsub(/"/, "", v); print v; exit
    }' "$json"
}
# Nanoseconds per iteration.
ns() {
  local t u
  t=$(column "$1" real_time); u=$(column "$1" time_unit)
  awk -v t="$t" -v u="$u" 'BEGIN {
    if (t == "") exit
    if (u == "us") t *= 1e3; else if (u == "ms") t *= 1e6; else if (u == "s") t *= 1e9
    printf "%.3f\n", t }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "?" }'; }

echo "== whole programs, headless"
dir="$(make_gamedir)"
(
  cd "$dir" || exit 1
  samples=()
  for _ in $(seq 1 9); do
    rm -f first.png
    t0=${EPOCHREALTIME/[.,]/}000
    "$game" --headless first.txt >/dev/null 2>&1
    t1=${EPOCHREALTIME/[.,]/}000
    [ -f first.png ] && samples+=($(( (t1 - t0) / 1000 )))
  done
  echo "headless_start_us=$(printf '%s\n' "${samples[@]}" | best)" >> "$figures"
  for run in minute lead; do
    samples=()
    for _ in 1 2 3 4 5; do
      t0=${EPOCHREALTIME/[.,]/}000
      "$game" --headless $run.txt >/dev/null 2>&1
      t1=${EPOCHREALTIME/[.,]/}000
      samples+=($(( (t1 - t0) / 1000 )))
    done
    echo "${run}_us=$(printf '%s\n' "${samples[@]}" | best)" >> "$figures"
    echo "${run}_machine_ms=$(script_ms $run.txt)" >> "$figures"
  done
)
rm -rf "$dir"
"$here/script_memory.sh" "$build" >> "$figures"

echo "== whole programs, window under Xvfb"
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$here/run.sh" --window-part "$build" --docs "$figures"
else
  echo "window_missing=xvfb-run or xdotool is not installed" >> "$figures"
fi

echo "== window wake-ups and CPU, default scaling beside --scale nearest"
"$here/host_window_wakeups.sh" "$build" 5 3 >> "$figures"

echo "== window CPU and wake-ups against the floor program"
"$here/host_window_floor.sh" "$build" 5 5 >> "$figures"

fig() { awk -F= -v k="$1" '$1 == k { print $2 }' "$figures" | tail -1; }
# The min or the median of a "min median" figure.
fmin() { fig "$1" | awk '{ print $1 }'; }
fmed() { fig "$1" | awk '{ print $2 }'; }
pass() {  # value op limit
  awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {
    if (v == "" || v == "?") { print "not measured"; exit }
    ok = (op == "<=") ? v <= l : (op == "<") ? v < l : (op == ">=") ? v >= l : 0
    print ok ? "met" : "MISSED" }'
}

memcpy_frame=$(ns BM_Memcpy/64000)
memcpy_game=$(ns BM_Memcpy/384000)
game_frame=$(ns BM_GameFrame)
frame_ratio=$(ratio "$game_frame" "$memcpy_game")
tick_pct() { column "$1" pct_of_tick | awk '{ printf "%.3f", $1 }'; }
tick1000=$(tick_pct BM_Tick/enemies:1000)
start_h=$(fig headless_start_us | awk '{ if ($1 != "") printf "%.1f", $1 / 1000 }')
start_w=$(fig window_start_ms)
minute_us=$(fig minute_us)
minute_ms=$(fig minute_machine_ms)
lead_us=$(fig lead_us)
lead_ms=$(fig lead_machine_ms)
play_us=$(awk -v a="$minute_us" -v b="$lead_us" 'BEGIN { print a - b }')
play_ms=$(awk -v a="$minute_ms" -v b="$lead_ms" 'BEGIN { print a - b }')
speed=$(awk -v m="$play_ms" -v w="$play_us" 'BEGIN { if (w > 0) printf "%.0f", m * 1000 / w }')
whole_speed=$(awk -v m="$minute_ms" -v w="$minute_us" 'BEGIN { if (w > 0) printf "%.0f", m * 1000 / w }')
play_pct=$(fig window_play_pct)
menu_pct=$(fig window_menu_pct)
per_px() { awk -v t="$(ns "$1")" -v n="$2" 'BEGIN { printf "%.2f", t / n }'; }

report="$work/report.md"
{
  echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)"\
"; build type $(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build/CMakeCache.txt")."
  echo
  echo "| figure | measured | baseline (same run) | budget | |"
  echo "| --- | --- | --- | --- | --- |"
  echo "| full game frame (background, status line, 50 sprites moving, copy to video memory, what changed through the DAC into 32-bit pixels) | $(awk -v t="$game_frame" 'BEGIN { printf "%.1f us", t / 1000 }') = ${frame_ratio} x | memcpy of its 384 000 bytes: $(awk -v t="$memcpy_game" 'BEGIN { printf "%.1f us", t / 1000 }') | <= 4 x | $(pass "$frame_ratio" "<=" 4) |"
  echo "| tick, 1000 enemies and their shots | ${tick1000} % of 1/127 s ($(awk -v t="$(ns BM_Tick/enemies:1000)" 'BEGIN { printf "%.1f us", t / 1000 }')) | 1/127 s = 7874 us | < 2 % | $(pass "$tick1000" "<" 2) |"
  echo "| a minute of scripted play, headless | $(awk -v w="$play_us" 'BEGIN { printf "%.1f ms", w / 1000 }') for ${play_ms} ms = ${speed} x real time | machine time | >= 1000 x | $(pass "$speed" ">=" 1000) |"
  echo "| window host CPU during play (Xvfb, 10 s, $(fig window_keys) key presses reached the game) | ${play_pct:-?} % of one core | | < 3 % | $(pass "${play_pct:-}" "<" 3) |"
  echo "| peak memory of a script of $(fig script_taps) taps ($(fig script_bytes | awk '{ printf "%.0f MB", $1 / 1e6 }')), headless, median of 3 | $(fig script_peak_kb | awk '{ printf "%.1f MB", $2 / 1000 }') = floor + $(fig script_cost_to_size) x its size | the same run without the taps: $(fig script_floor_kb | awk '{ printf "%.1f MB", $2 / 1000 }') | <= its size + 64 MB | $(pass "$(fig script_over_budget_mb)" "<=" 0) |"
  # Wake-ups against the display's 60 frames a second; CPU beside --scale nearest's.
  for scene in play menu editor; do
    wmed=$(fmed "wakeups_${scene}_sharp"); cmed=$(fmed "cpu_${scene}_sharp")
    case $scene in
      play) wlimit=90; climit=2 ;;
      menu) wlimit=""; climit=1.5 ;;
      *) wlimit=""; climit="" ;;
    esac
    echo "| window wake-ups a second, $scene (Xvfb, all threads, min / median of 3) | $(fmin "wakeups_${scene}_sharp") / ${wmed:-?} = $(ratio "${wmed:-0}" 60) x the display's 60 frames | --scale nearest: $(fig "wakeups_${scene}_nearest") | ${wlimit:+<= $wlimit} | $([ -n "$wlimit" ] && pass "${wmed:-}" "<=" "$wlimit") |"
    echo "| window host CPU, $scene (Xvfb, min / median of 3) | $(fmin "cpu_${scene}_sharp") / ${cmed:-?} % of one core = $(ratio "${cmed:-0}" "$(fmed "cpu_${scene}_nearest")") x nearest | --scale nearest: $(fig "cpu_${scene}_nearest") % | ${climit:+<= $climit %} | $([ -n "$climit" ] && pass "${cmed:-}" "<=" "$climit") |"
  done
  # Against the floor program (bench/present_floor.cpp) in the same run: play, the menu and
  # play with a key held, CPU as a ratio to the floor's, wake-ups a second.
  for scene in play menu held; do
    case $scene in
      play) what="play, no key held"; rlimit=1.5; wlimit="" ;;
      menu) what="the title menu"; rlimit=""; wlimit=25 ;;
      *) what="play, a key held (X autorepeat)"; rlimit=""; wlimit=65 ;;
    esac
    echo "| window CPU against the floor program, $what (Xvfb, min / median of 5) | $(fmin "floor_${scene}_cpu") / $(fmed "floor_${scene}_cpu") % of one core = $(fmin "floor_${scene}_ratio") / $(fmed "floor_${scene}_ratio") x the floor | a 960x720 picture put by MIT-SHM every display frame: $(fmin floor_cpu) / $(fmed floor_cpu) % | ${rlimit:+<= $rlimit x} | $([ -n "$rlimit" ] && pass "$(fmed "floor_${scene}_ratio")" "<=" "$rlimit") |"
    echo "| window wake-ups a second, $what (Xvfb, min / median of 5) | $(fmin "floor_${scene}_wakeups") / $(fmed "floor_${scene}_wakeups") | the floor program: $(fmed floor_wakeups) | ${wlimit:+<= $wlimit} | $([ -n "$wlimit" ] && pass "$(fmed "floor_${scene}_wakeups")" "<=" "$wlimit") |"
    echo "| the X server's CPU meanwhile, $what (min / median of 5) | $(fmin "floor_${scene}_xserver_cpu") / $(fmed "floor_${scene}_xserver_cpu") % of one core | while the floor program runs: $(fmin floor_xserver_cpu) / $(fmed floor_xserver_cpu) % | | |"
  done
  echo "| start to first menu frame, headless (whole run) | ${start_h:-?} ms | | <= 150 ms | $(pass "${start_h:-}" "<=" 150) |"
  echo "| start to first menu frame, window (Xvfb, whole run) | ${start_w:-?} ms | | <= 150 ms | $(pass "${start_w:-}" "<=" 150) |"
  echo
  echo "Without a budget:"
  echo
  echo "| figure | measured | baseline (same run) |"
  echo "| --- | --- | --- |"
  echo "| CopyFrame | $(awk -v t="$(ns BM_CopyFrame)" 'BEGIN { printf "%.2f us", t / 1000 }') = $(ratio "$(ns BM_CopyFrame)" "$memcpy_frame") x | memcpy of 64 000 bytes: $(awk -v t="$memcpy_frame" 'BEGIN { printf "%.2f us", t / 1000 }') |"
  echo "| FillFrame | $(awk -v t="$(ns BM_FillFrame)" 'BEGIN { printf "%.2f us", t / 1000 }') = $(ratio "$(ns BM_FillFrame)" "$memcpy_frame") x | memcpy of 64 000 bytes |"
  echo "| game frame, drawing only | $(awk -v t="$(ns BM_GameFrameDrawOnly)" 'BEGIN { printf "%.1f us", t / 1000 }') | |"
  us() { awk -v t="$(ns "$1")" 'BEGIN { printf "%.1f us", t / 1000 }'; }
  echo "| scaling a frame of play into 960x720 (12 sprites moved), by changed blocks / by each row's first to last change | $(us BM_ScaleChanged/stars:0/blocks:1) / $(us BM_ScaleChanged/stars:0/blocks:0) | memcpy of the window pixels the sprites reach: $(us BM_ScaleSpritesMemcpy) |"
  echo "| scaling a frame of the menu into 960x720 (300 stars moved), by changed blocks / by first to last change | $(us BM_ScaleChanged/stars:1/blocks:1) / $(us BM_ScaleChanged/stars:1/blocks:0) | the whole window scaled: $(us BM_ScaleWhole) |"
  echo "| the whole picture through the DAC into 32-bit pixels | $(awk -v t="$(ns BM_DacToHostPixels)" 'BEGIN { printf "%.1f us", t / 1000 }') | |"
  echo "| DrawSprite 16x16, unclipped / a quarter shown | $(per_px BM_DrawSprite/side:16/clipped:0 256) / $(per_px BM_DrawSprite/side:16/clipped:1 64) ns a pixel | memcpy of its rows: $(per_px BM_SpriteRowsMemcpy/side:16 256) ns a pixel |"
  echo "| DrawSprite 64x64, unclipped / a quarter shown | $(per_px BM_DrawSprite/side:64/clipped:0 4096) / $(per_px BM_DrawSprite/side:64/clipped:1 1024) ns a pixel | memcpy of its rows: $(per_px BM_SpriteRowsMemcpy/side:64 4096) ns a pixel |"
  echo "| tick, 10 / 100 / 1000 enemies and their shots | $(tick_pct BM_Tick/enemies:10) / $(tick_pct BM_Tick/enemies:100) / ${tick1000} % of 1/127 s | |"
  echo "| tick, the largest scene the heap holds ($(column BM_TickHeapFull enemies | awk '{ printf "%d", $1 }') enemies, $(column BM_TickHeapFull shots | awk '{ printf "%d", $1 }') shots) | $(tick_pct BM_TickHeapFull) % of 1/127 s | |"
  echo "| decoding a 320x200 PCX, runs / noise | $(awk -v t="$(ns BM_DecodePcx/noise:0)" 'BEGIN { printf "%.0f", t / 1000 }') / $(awk -v t="$(ns BM_DecodePcx/noise:1)" 'BEGIN { printf "%.0f", t / 1000 }') us | the same file only read: $(awk -v t="$(ns BM_ReadPcxFile/noise:0)" 'BEGIN { printf "%.0f", t / 1000 }') / $(awk -v t="$(ns BM_ReadPcxFile/noise:1)" 'BEGIN { printf "%.0f", t / 1000 }') us |"
  echo "| the minute's whole run, start-up and the way into the game included | $(awk -v w="$minute_us" 'BEGIN { printf "%.1f ms", w / 1000 }') for ${minute_ms} ms = ${whole_speed} x real time | |"
  echo "| window host CPU at the menu (Xvfb) | ${menu_pct:-?} % of one core | |"
  echo "| X server CPU at the menu / during play | $(fig xserver_menu_pct) / $(fig xserver_play_pct) % of one core | |"
  missing=$(fig window_missing)
  if [ -n "$missing" ]; then echo; echo "Window figures not measured: $missing."; fi
} > "$report"

echo
cat "$report"
cp "$report" "$build/bench/report.md"
if [ -n "$docs" ]; then
  # The report replaces what stands between the two marker lines of the page.
  awk -v r="$report" '
    /^<!-- figures begin -->$/ { print; while ((getline l < r) > 0) print l; skip = 1; next }
    /^<!-- figures end -->$/ { skip = 0 }
    !skip { print }' "$docs" > "$work/docs" && cp "$work/docs" "$docs"
  echo "(written into $(basename "$docs"))"
fi
