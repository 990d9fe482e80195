#!/usr/bin/env bash
# Many command-line runs at once on one large settings file: each renames the
# files of its own folder and saves, waiting for the lock while another run
# saves. Every run must end with 0 and the stored count of renamed files must
# grow by every rename. Prints each status, the count reached and the time.
# Usage: bench/bench_concurrent_saves.sh [runs] [MB]   (default 16 runs, 7 MB
# of keys in the renamer's own section, 3 files a run)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/common.sh
vx_ensure_packages
vx_build
runs="${1:-16}"
megabytes="${2:-7}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" VEXORREN_HOME="$scratch/program"
mkdir -p "$XDG_CONFIG_HOME/Taborin" "$XDG_DATA_HOME" "$VEXORREN_HOME"
ini="$XDG_CONFIG_HOME/Taborin/Taborin.ini"
python3 - "$ini" "$megabytes" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
lines = ["[Vexor%20Renamer]", "Case1=1", "Case2=2", "totNumberOfFilesRenamedNew=0"]
size, i = 0, 0
while size < mb * 1024 * 1024:
    line = "keptByHand%d=/home/someone/Music/Artist %d/Album %d/" % (i, i, i) + "x" * 180
    lines.append(line)
    size += len(line) + 1
    i += 1
open(path, "w").write("\n".join(lines) + "\n")
PY
for r in $(seq 1 "$runs"); do
  mkdir -p "$scratch/run$r"
  for f in 1 2 3; do : >"$scratch/run$r/song $f.TXT"; done
done
start=$(date +%s.%N)
pids=()
for r in $(seq 1 "$runs"); do
  build/default/bin/vexorren /p "$scratch/run$r" /e modecase /x 2>"$scratch/err$r" &
  pids+=($!)
done
ok=0
for r in $(seq 1 "$runs"); do
  if wait "${pids[$((r - 1))]}"; then status=0; else status=$?; fi
  [ "$status" -eq 0 ] && ok=$((ok + 1))
  echo "run $r: status $status $(head -c 200 "$scratch/err$r" | tr '\n' ' ')"
done
end=$(date +%s.%N)
count=$(sed -n 's/^totNumberOfFilesRenamedNew=//p' "$ini")
echo "runs ending with 0: $ok of $runs"
echo "renames counted: $count of $((runs * 3))"
echo "seconds: $(echo "$end - $start" | bc 2>/dev/null || python3 -c "print($end - $start)")"
