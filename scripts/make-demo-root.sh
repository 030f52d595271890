#!/usr/bin/env bash
# Makes a fresh demo cabinet root: the catalogue of the demo games, a preview video for most of
# them, an empty update disc, the emulator stand-in as C:\LX\lx.exe with the games' recognition
# files.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/bin"
root="${1:?usage: make-demo-root.sh ROOT}"
rm -rf "$root"
mkdir -p "$root/drive_c/lx" "$root/drive_c/WINDOWS" "$root/drive_c/windows/system" \
         "$root/drive_d" "$root/dosdevices" "$root/run"
export LUDRIX_ROOT="$root"
"$bin/ludrix-catalog" create
"$bin/ludrix-catalog" import "$here/tools/demo/games.csv"
sizes=(320x240 400x300 256x224 384x288 320x240 640x480)
i=0
tail -n +2 "$here/tools/demo/games.csv" | while IFS=, read -r namefile namegame _; do
  i=$((i + 1))
  # Every seventh game has no preview: its panel stays black, as on a real cabinet.
  [ $((i % 7)) -eq 0 ] && continue
  "$bin/mkpreview" --out "$root/drive_c/lx/$namefile.avi" --size "${sizes[$((i % 6))]}" \
    --seconds 3 --title "$namegame" >/dev/null
done
# The emulator stand-in, and the recognition files of every game made from its start screens.
cp "$bin/lx-sim" "$root/drive_c/lx/lx.exe"
tail -n +2 "$here/tools/demo/games.csv" | cut -d, -f1 | \
  xargs "$bin/lx-sim" --make-recognition "$root/drive_c/lx" >/dev/null
echo "demo cabinet in $root"
