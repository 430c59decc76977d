# Sourced by the window benchmarks: an X server of their own, and a process's wake-ups and
# CPU over `seconds` of wall time. Wake-ups are the context switches of all its threads
# (voluntary and not); CPU is their run time as the scheduler counts it, in nanoseconds (the
# clock tick's steps are too coarse for a program that takes a fraction of a per cent).

# Starts Xvfb at 1280x1024 on the first free display, exports DISPLAY and sets xpid; false
# when the server did not come up. $1: a scratch folder.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 1 50); do [ -s "$1/display" ] && break; sleep 0.1; done
  [ -s "$1/display" ] || return 1
  export DISPLAY=":$(head -1 "$1/display")"
}
switches() {  # pid: context switches of all its threads so far
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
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
