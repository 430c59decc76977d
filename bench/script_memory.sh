#!/usr/bin/env bash
# The memory a long script costs the whole program: zkgame run headless on a script of many
# taps (ten million by default: a 60 MB script, under the 64 MiB a script may hold), which
# the program reads whole before it starts and then ends at once with `close`, beside the
# same program on the same script without the taps (the floor). Peak resident sizes from
# /usr/bin/time, min and median of three runs each; the cost is (peak - floor) / script size.
# Usage: bench/script_memory.sh BUILD_DIR [TAPS]   (prints key=value figures)
set -uo pipefail
build="$(cd "${1:?usage: bench/script_memory.sh BUILD_DIR [TAPS]}" && pwd)"
taps="${2:-10000000}"
game="$build/src/game/zkgame"
[ -x "$game" ] || { echo "script_memory.sh: $game is not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "script_memory.sh: /usr/bin/time is not installed" >&2; exit 1; }

dir="$(mktemp -d "${TMPDIR:-/tmp}/zk_bench_script.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
cp "$build"/assets/*.pcx "$build"/assets/zklevel.* "$dir"/
cd "$dir" || exit 1
printf 'wait 100\nclose\n' > floor.txt
{ cat floor.txt; yes 'tap A' | head -n "$taps"; } > long.txt
bytes=$(stat -c %s long.txt)

# Peak resident kilobytes of one headless run.
peak_kb() {
  /usr/bin/time -f '%M' -o rss.txt "$game" --headless "$1" >/dev/null 2>&1
  cat rss.txt
}
min_median() { sort -n | awk '{ v[NR] = $1 } END { print v[1], v[int((NR + 1) / 2)] }'; }

read -r floor_min floor_median < <(for _ in 1 2 3; do peak_kb floor.txt; done | min_median)
read -r peak_min peak_median < <(for _ in 1 2 3; do peak_kb long.txt; done | min_median)
echo "script_taps=$taps"
echo "script_bytes=$bytes"
echo "script_floor_kb=$floor_min $floor_median"
echo "script_peak_kb=$peak_min $peak_median"
# What the script costs beyond the floor, as a ratio to its size (1.00: the text alone).
awk -v p="$peak_median" -v f="$floor_median" -v b="$bytes" \
  'BEGIN { printf "script_cost_to_size=%.2f\n", (p - f) * 1024 / b }'
# The budget: the script's size plus 64 MB above the floor.
awk -v p="$peak_median" -v f="$floor_median" -v b="$bytes" \
  'BEGIN { printf "script_over_budget_mb=%.1f\n", ((p - f) * 1024 - b - 64e6) / 1e6 }'
