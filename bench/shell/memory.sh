#!/usr/bin/env bash
# Memory of the windowed program: proportional set size (PSS) of the program and its WebKit
# processes six seconds after start (main shown, overlays hidden and loaded), with the program's
# layout of web processes (main alone, the overlays sharing one), with one per view and with all
# views sharing one. bench/web/bench_web measures the program's layout over several starts.
#
#   bench/shell/memory.sh [PROGRAM]      (default build/release/corvane-hud, else build/debug)
#
# Runs under its own Xvfb; needs xvfb and xauth.
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-}
if [[ -z $program ]]; then
  program=build/release/corvane-hud
  [[ -x $program ]] || program=build/debug/corvane-hud
fi
program=$(realpath "$program")

pss_tree() {  # PSS in KiB of a process and all its descendants
  local root=$1 total=0 pid kb
  local pids=("$root")
  local i=0
  while ((i < ${#pids[@]})); do
    for child in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  for pid in "${pids[@]}"; do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    total=$((total + ${kb:-0}))
  done
  echo "$total ${#pids[@]}"
}

measure() {  # label, extra program arguments...
  local label=$1; shift
  local dir; dir=$(mktemp -d); chmod 700 "$dir"
  env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_CACHE_HOME="$dir/cache" CORVANE_DATA_DIR="$dir/corvane" GDK_BACKEND=x11 \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
      "$0" "$@" >/dev/null 2>&1 &
      pid=$!
      sleep 6
      read -r pss n < <('"$(declare -f pss_tree)"'; pss_tree $pid)
      echo "'"$label"': $((pss / 1024)) MiB PSS in $n processes"
      kill $pid; wait $pid 2>/dev/null || true' "$program" "$@"
  rm -rf "$dir"
}

measure "main alone, overlays share" 
measure "one web process per view  " --web-process-per-view
measure "one shared web process    " --shared-web-process
