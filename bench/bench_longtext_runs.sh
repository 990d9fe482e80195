#!/usr/bin/env bash
# Whole command-line runs of the renamer with a long stored text: the start
# (which puts the text into its box), the run over the files and the save.
# For each mode, prints the time, the peak memory and the size of log.txt.
# Usage: bench/bench_longtext_runs.sh [files] [MiB]   (default 100 files, 2 MiB)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/common.sh
vx_ensure_packages time
vx_build vexorren
files="${1:-100}"
mebibytes="${2:-2}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" VEXORREN_HOME="$scratch/program"
mkdir -p "$XDG_CONFIG_HOME/Taborin" "$XDG_DATA_HOME" "$VEXORREN_HOME" "$scratch/files"
ini="$XDG_CONFIG_HOME/Taborin/Taborin.ini"
for f in $(seq -w 1 "$files"); do : >"$scratch/files/track $f.mp3"; done

# mode word, then the key that holds the long text and the settings that pick
# the panel's sub-mode
cases=(
  "modeadd txtAdd optAddCrop=0"
  "modeformat txtFormat chkFormatTab=0"
  "modereplace txtReplace optReplace=0 txtFind=track"
  "modeenum txtEnumFormat chkEnumTab=0"
  "modemp3 txtMp3Format"
)
printf '%-12s %9s %10s %12s %s\n' mode seconds "peak MB" "log bytes" status
for c in "${cases[@]}"; do
  read -r mode key extra <<<"$c"
  python3 - "$ini" "$key" "$mebibytes" "$extra" <<'PY'
import sys
path, key, mib, extra = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].split()
# The enumeration and the MP3 pattern need a tag of their own to run at all.
tag = {"txtEnumFormat": "<ENUM>", "txtMp3Format": "<TITLE>"}.get(key, "")
text = tag + "x" * (mib * 1024 * 1024)
lines = ["[Vexor%20Renamer]", "chkSub=0", key + "=" + text] + extra
open(path, "w").write("\n".join(lines) + "\n")
PY
  rm -f "$VEXORREN_HOME/log.txt"
  status=0
  /usr/bin/time -f '%e %M' -o "$scratch/time" build/default/bin/vexorren /p "$scratch/files" /e "$mode" /x \
    >/dev/null 2>&1 || status=$?
  # time puts a line of its own before the figures when the run ends with a status
  read -r seconds kb < <(tail -n 1 "$scratch/time")
  log=$(stat -c %s "$VEXORREN_HOME/log.txt" 2>/dev/null || echo 0)
  printf '%-12s %9s %10d %12s %s\n' "$mode" "$seconds" $((kb / 1024)) "$log" "$status"
done
