#!/usr/bin/env bash
# Whole command-line runs of the renamer with a long stored text: the start
# (which puts the text into its box), the run over the files and the save.
# Each case runs once with a short text in the same key ("short") and once
# with the long one, and prints the time, the peak memory, the size of log.txt
# and whether the save wrote the text back whole. Target: the long text costs
# no more than 2 s over the short one, within 300 MB.
# Usage: bench/bench_longtext_runs.sh [files] [MiB]   (default 100 files, 15 MiB)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/common.sh
vx_ensure_packages time
vx_build vexorren
files="${1:-100}"
mebibytes="${2:-15}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" VEXORREN_HOME="$scratch/program"
mkdir -p "$XDG_CONFIG_HOME/Taborin" "$XDG_DATA_HOME" "$VEXORREN_HOME" "$scratch/files"
ini="$XDG_CONFIG_HOME/Taborin/Taborin.ini"
# The same files for every run: a run with the short text renames them.
make_files() {
  rm -rf "$scratch/files"
  mkdir -p "$scratch/files"
  for f in $(seq -w 1 "$files"); do : >"$scratch/files/track $f.mp3"; done
}

# mode word, then the key that holds the long text and the settings that pick
# the panel's sub-mode
cases=(
  "modeadd txtAdd optAddCrop=0"
  "modeformat txtFormat chkFormatTab=0"
  "modereplace txtReplace optReplace=0 txtFind=track"
  "modereplace txtFind optReplace=0"
  "modeenum txtEnumFormat chkEnumTab=0"
  "modemp3 txtMp3Format"
  "modeformat txtFormatParts chkFormatTab=0"
  "modecase txtPattern"
  "modecase dragDropAddPath"
)
printf '%-12s %-16s %-6s %9s %10s %12s %6s %s\n' mode key text seconds "peak MB" "log bytes" saved status
for c in "${cases[@]}"; do
  read -r mode key extra <<<"$c"
  for size in short "$mebibytes"; do
    python3 - "$ini" "$key" "$size" "$extra" <<'PY'
import sys
path, key, size, extra = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].split()
# The enumeration and the MP3 pattern need a tag of their own to run at all.
tag = {"txtEnumFormat": "<ENUM>", "txtMp3Format": "<TITLE>"}.get(key, "")
text = tag + ("x" * 8 if size == "short" else "x" * (int(size) * 1024 * 1024))
lines = ["[Vexor%20Renamer]", "chkSub=0", key + "=" + text] + extra
open(path, "w").write("\n".join(lines) + "\n")
open(path + ".text", "w").write(text)
PY
    make_files
    rm -f "$VEXORREN_HOME/log.txt"
    status=0
    /usr/bin/time -f '%e %M' -o "$scratch/time" build/default/bin/vexorren /p "$scratch/files" /e "$mode" /x \
      >/dev/null 2>&1 || status=$?
    # time puts a line of its own before the figures when the run ends with a status
    read -r seconds kb < <(tail -n 1 "$scratch/time")
    log=$(stat -c %s "$VEXORREN_HOME/log.txt" 2>/dev/null || echo 0)
    saved=$(python3 - "$ini" "$key" <<'PY'
import sys
path, key = sys.argv[1], sys.argv[2]
want = open(path + ".text").read()
lines = open(path).read().split("\n")
print("whole" if (key + "=" + want) in lines else "NOT")
PY
)
    label=$([[ $size == short ]] && echo short || echo "${size}MiB")
    printf '%-12s %-16s %-6s %9s %10d %12s %6s %s\n' "$mode" "$key" "$label" "$seconds" $((kb / 1024)) "$log" "$saved" "$status"
  done
done
