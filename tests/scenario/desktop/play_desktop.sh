#!/usr/bin/env bash
# A person at the desktop, played with real mouse clicks and key presses (xdotool) under Xvfb: start
# on the title, the loading screen, Fight in the menu, a battle fought with the keys (a paid revive
# if the hero falls), the result, buying coins in the shop, back to the title and Escape to quit.
# A screenshot of every screen goes to OUT to be looked at.
#   bash tests/scenario/desktop/play_desktop.sh [BUILD (build/dev)] [OUT (BUILD/screenshots/desktop)]
set -euo pipefail
build=${1:-build/dev}
out=${2:-$build/screenshots/desktop}
gravok="$build/apps/gravok"
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "play_desktop: $tool is missing (make deps)"; exit 2; }
done
[ -x "$gravok" ] || { echo "play_desktop: $gravok not built"; exit 2; }
if [ -z "${PLAY_DESKTOP_INSIDE:-}" ]; then
  exec env PLAY_DESKTOP_INSIDE=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$build" "$out"
fi

mkdir -p "$out"
home=$(mktemp -d)
log="$out/gravok.log"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
# The window is the title's design size, so a title or menu unit is one pixel (y from the top).
SDL_AUDIODRIVER=dummy "$gravok" --width 1024 --height 614 --seed 1 --writable "$home" >"$log" 2>&1 &
pid=$!
wid=$(xdotool search --sync --name '^Gravok$' | head -1)
step() { echo "play_desktop: $*"; }
shot() { sleep "${2:-0}"; import -window "$wid" "$out/$1.png"; step "screenshot $1.png"; }
click() { xdotool mousemove --window "$wid" "$1" "$2" mousedown 1 sleep 0.08 mouseup 1; }
press() { xdotool keydown --window "$wid" "$1"; sleep "${2:-0.1}"; xdotool keyup --window "$wid" "$1"; }
waitlog() {  # waits up to $2 seconds for a log line holding $1
  for _ in $(seq 1 $(( $2 * 10 ))); do grep -q "$1" "$log" && return 0; sleep 0.1; done
  step "no \"$1\" after $2 s"; return 1
}
# The colour of one window pixel, "r,g,b".
pixel() { import -window "$wid" -crop 1x1+"$1"+"$2" txt:- | tail -1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'; }

shot 01_title 1
step "tap start"; click 634 460
shot 02_loading 0.05
shot 03_menu 2
step "tap fight"; click 930 574
shot 04_battle 3
step "fight with the keys: J held, turning, skill 1 and grenades"
xdotool windowfocus "$wid" 2>/dev/null || true
xdotool keydown --window "$wid" j
revived=0
for i in $(seq 1 240); do
  grep -q "event WinStage" "$log" && break
  # The revive offer's pink frame left of its middle: the hero fell.
  if [ "$revived" = 0 ] && [ $((i % 4)) = 0 ]; then
    IFS=, read -r r g b <<<"$(pixel 292 300)"
    if [ "$r" -gt 200 ] && [ "$g" -lt 140 ] && [ "$b" -gt 120 ]; then
      shot 05_revive_offer
      step "the hero fell: pay for the revive"; click 408 401; revived=1
      waitlog "payment 11" 5; sleep 1.5
    fi
  fi
  case $((i % 6)) in 0) press Right 0.12 ;; 3) press Left 0.12 ;; 1) press 1 ;; 4) press g ;; esac
  [ "$i" = 12 ] && shot 06_fighting
  sleep 0.5
done
xdotool keyup --window "$wid" j
waitlog "event WinStage" 1 || { shot 99_lost; exit 1; }
step "won"
shot 07_result 4
step "tap continue"; click 383 467
shot 08_loading_back 0.05
shot 09_menu_after 2.5
step "open the shop through the coins' plus"; click 344 71
shot 10_shop 1.5
step "buy the first coin pack"; click 238 275
waitlog "payment 0" 5
shot 11_bought 2
step "back to the title"; click 80 576
shot 12_title_again 1.5
step "Escape quits"; press Escape
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then step "gravok is still running after Escape"; exit 1; fi
wait "$pid"; status=$?
step "gravok ended with status $status; its log is $log"
exit "$status"
