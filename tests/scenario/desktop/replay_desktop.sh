#!/usr/bin/env bash
# A battle played on the desktop with real key presses (xdotool) under Xvfb, recorded, then played
# again headless from the recording: the two battle event logs must be the same, line for line,
# up to the last frame the desktop logged.
#   bash tests/scenario/desktop/replay_desktop.sh [BUILD (build/dev)] [OUT (BUILD/replay)]
# Exit status 0 when the logs agree, 1 when they differ (the first difference is printed), 2 when
# a tool or a program is missing. OUT keeps desktop.rec, desktop.log and replay.log.
set -euo pipefail
build=${1:-build/dev}
out=${2:-$build/replay}
gravok="$build/apps/gravok"
sim="$build/apps/gravok-sim"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "replay_desktop: $tool is missing (make deps)"; exit 2; }
done
[ -x "$gravok" ] && [ -x "$sim" ] || { echo "replay_desktop: build gravok and gravok-sim first"; exit 2; }
if [ -z "${REPLAY_DESKTOP_INSIDE:-}" ]; then
  REPLAY_DESKTOP_INSIDE=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$build" "$out"
  status=$?
  [ "$status" = 0 ] || exit "$status"
  # Headless, from the recording alone: its seed, its window size, its input.
  last=$(tail -1 "$out/desktop.log" | cut -d' ' -f1)
  "$sim" --battle --replay "$out/desktop.rec" --frames $((last + 120)) --battle-log "$out/replay.full.log" \
    >"$out/replay.out" 2>&1
  awk -v last="$last" '$1 <= last' "$out/replay.full.log" >"$out/replay.log"
  lines=$(wc -l <"$out/desktop.log")
  events=$(($(wc -l <"$out/desktop.rec") - 3))
  if cmp -s "$out/desktop.log" "$out/replay.log"; then
    echo "replay_desktop: the same $lines log lines on the desktop and headless (frames 0 to $last, $events recorded events)"
    exit 0
  fi
  echo "replay_desktop: the logs differ (desktop $lines lines, replay $(wc -l <"$out/replay.log")):"
  diff -u "$out/desktop.log" "$out/replay.log" | head -40
  exit 1
fi

mkdir -p "$out"
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
rm -f "$out/desktop.rec" "$out/desktop.log"
# A stage-1 battle from a new profile, seeded by the device (the recording keeps the seed), for
# 1500 drawn frames; the person below holds the shoot key and walks to and fro.
SDL_AUDIODRIVER=dummy "$gravok" --battle --width 1024 --height 768 --writable "$home" --frames 1500 \
  --record "$out/desktop.rec" --battle-log "$out/desktop.log" >"$out/desktop.out" 2>&1 &
pid=$!
wid=$(xdotool search --sync --name '^Gravok$' | head -1)
key() { xdotool "$1" --window "$wid" "$2" 2>/dev/null || true; }
sleep 1
key keydown j
for round in 1 2 3; do
  key keydown Right; sleep 1.2; key keyup Right
  key keydown Left; sleep 0.6; key keyup Left
  [ "$round" = 2 ] && { key keydown g; sleep 0.1; key keyup g; }
  key keydown 1; sleep 0.1; key keyup 1
done
key keyup j
wait "$pid" || { echo "replay_desktop: gravok stopped with $?"; cat "$out/desktop.out"; exit 1; }
trap 'rm -rf "$home"' EXIT
[ -s "$out/desktop.log" ] || { echo "replay_desktop: the desktop wrote no battle log"; exit 1; }
