#!/usr/bin/env bash
# Builds the project, makes a demo cabinet under a fresh root and runs it. With a display the
# cabinet opens its window and the PC keyboard is the control panel; without one it runs
# headless, plays a short scripted session and writes screenshots to a folder it names.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
bin="$here/build/bin"
root="${LUDRIX_DEMO_ROOT:-$here/demo-root}"
shots="${LUDRIX_DEMO_SHOTS:-$here/demo-shots}"

"$here/scripts/make-demo-root.sh" "$root"
export LUDRIX_ROOT="$root"
export LUDRIX_RUNTIME="$root/run"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${LUDRIX_DEMO_HEADLESS:-}" ]; then
  echo "Keys: 5/6 coin, 1/2 start, cursor keys player 1, Ctrl/Alt/Space buttons,"
  echo "      F2 test button, F3 TV mode. Close the window to stop."
  exec "$bin/ludrix" --virtual-panel
fi

rm -rf "$shots"
mkdir -p "$shots"
live="$shots/live.png"
export LX_SIM_HEADLESS=1 LX_SIM_LOG="$shots/lx-sim.log"
"$bin/ludrix" --headless --virtual-panel --screenshot "$live" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

post() { "$bin/ludrix-post" TDbgFrm "$@" >/dev/null; }
# The menu is up once the window endpoint answers and a screenshot exists.
for _ in $(seq 1 100); do
  if post 0x400 0 0 2>/dev/null && [ -f "$live" ]; then break; fi
  sleep 0.2
done
step=0
shot() {  # waits for the refreshed screenshot and keeps it under a name
  sleep "${2:-1.6}"
  step=$((step + 1))
  cp "$live" "$shots/$(printf '%02d' $step)-$1.png"
  echo "  $(printf '%02d' $step)-$1.png"
}
echo "Scripted session, screenshots in $shots:"
shot menu 4
post 0x590 6 0; post 0x590 6 0; post 0x590 6 0
shot three-coins
for _ in 1 2 3; do post 0x590 208 50; sleep 0.3; done
shot highlight-4
post 0x590 205 50
shot page-1-alphabetical
post 0x590 205 50; sleep 0.5
shot page-2
post 0x590 203 50; sleep 0.5; post 0x590 203 50; sleep 0.5; post 0x590 200 50
shot top-ten-button-3
echo "  a game: start, loading, player 1 start, then the test button twice to leave"
post 0x590 2 50
shot game-loading 0.8
sleep 5
post 0x464 100 2
sleep 3
post 0x590 600 0; sleep 0.5; post 0x590 600 0
shot menu-after-the-game 3
post 0x12 0 0
wait $pid 2>/dev/null || true
trap - EXIT
rm -f "$live"
echo "CALC.INI after the session:"
cat "$root/drive_c/WINDOWS/CALC.INI"
echo "Screenshots: $shots"
