#!/usr/bin/env bash
# Whole command-line runs whose end-of-run save meets a huge (sparse) lock
# file beside the settings file: the save reads a few KiB of it a round, so
# the run costs no more time or memory than with a small lock file naming no
# holder. For each size, prints the time, the peak memory and the status of a
# run under `timeout 5`, and of one sent SIGTERM after 2 seconds of the wait
# (128 + 15 when the signal is acted on).
# Usage: bench/bench_lockfile.sh [GiB ...]   (default 1 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/common.sh
vx_ensure_packages time
vx_build vexorren
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 3)

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" VEXORREN_HOME="$scratch/program"
mkdir -p "$XDG_CONFIG_HOME/Taborin" "$XDG_DATA_HOME" "$VEXORREN_HOME" "$scratch/files"
lock="$XDG_CONFIG_HOME/Taborin/Taborin.ini.lock"
for f in $(seq -w 1 10); do : >"$scratch/files/track $f.mp3"; done

# run <label> <timeout arguments...>: one run against the lock file as it is.
run() {
  local label="$1" status=0 seconds kb
  shift
  /usr/bin/time -f '%e %M' -o "$scratch/time" timeout "$@" build/default/bin/vexorren /p "$scratch/files" \
    /e modecase /x >/dev/null 2>&1 || status=$?
  # time puts a line of its own before the figures when the run ends with a status
  read -r seconds kb < <(tail -n 1 "$scratch/time")
  printf '%-8s %-26s %9s %10d %s\n' "$size GiB" "$label" "$seconds" $((kb / 1024)) "$status"
}

printf '%-8s %-26s %9s %10s %s\n' lock run seconds "peak MB" status
for size in "${sizes[@]}"; do
  rm -f "$lock"
  truncate -s "${size}G" "$lock"
  run "timeout 5" 5
  run "SIGTERM after 2 s" --preserve-status -s TERM 2
done
