#!/usr/bin/env bash
# A person at the desktop, played with real mouse clicks and key presses (xdotool) under Xvfb: start
# on the title, the loading screen, Fight in the menu, a battle fought with the keys (paid revives
# when the hero falls), the result, buying coins in the shop, back to the title and Escape to quit.
# A screenshot of every screen goes to OUT to be looked at. The person comes back to the game: the
# first-run lessons (whose prompts move with the layout) are played first by gravok-sim's whole game
# into the same profile, so the desktop run meets no lesson.
#   bash tests/scenario/desktop/play_desktop.sh [BUILD (build/dev)] [OUT (BUILD/screenshots/desktop)]
set -euo pipefail
build=${1:-build/dev}
out=${2:-$build/screenshots/desktop}
gravok="$build/apps/gravok"
sim="$build/apps/gravok-sim"
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "play_desktop: $tool is missing (make deps)"; exit 2; }
done
for program in "$gravok" "$sim"; do [ -x "$program" ] || { echo "play_desktop: $program not built"; exit 2; }; done
if [ -z "${PLAY_DESKTOP_INSIDE:-}" ]; then
  exec env PLAY_DESKTOP_INSIDE=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$build" "$out"
fi

mkdir -p "$out"
home=$(mktemp -d)
log="$out/gravok.log"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
echo "play_desktop: the first-run lessons, headless, into the profile"
"$sim" --seed 1 --writable "$home" >"$out/lessons.log" 2>&1 || { echo "play_desktop: see $out/lessons.log"; exit 1; }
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
# Whether the revive offer's pink frame crosses the row y 300 somewhere between x 284 and 299 (its
# left edge, which moves a pixel or two with the battle's layout).
offerShown() {
  import -window "$wid" -crop 16x1+284+300 txt:- | tail -n +2 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' |
    while read -r r g b; do [ "$r" -gt 200 ] && [ "$g" -lt 140 ] && [ "$b" -gt 120 ] && exit 0; done
}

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
for i in $(seq 1 900); do
  grep -q "event WinStage" "$log" && break
  # The revive offer: the hero fell. A person pays (the sandbox store says yes) as often as it takes.
  if [ $((i % 4)) = 0 ]; then
    if offerShown; then
      [ "$revived" = 0 ] && shot 05_revive_offer
      revived=$((revived + 1))
      step "the hero fell: pay for revive $revived"; click 408 401
      sleep 2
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
# After a battle of stage 4 to 20 the menu may offer a gun (centred); its Cancel lies over an empty
# part of the hero tab's description when there is none.
step "no thanks to an offer"; click 620 466
shot 09_menu_no_offer 1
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
