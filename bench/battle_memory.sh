#!/usr/bin/env bash
# Peak memory of the heaviest battle: a veteran at stage 100 fought by the scripted player for
# three minutes on the desktop under Xvfb, beside the same program showing the gallery (the
# desktop's own baseline) in the same run. Needs xvfb-run and GNU time.
set -euo pipefail
build=$(realpath "${1:-build/release}")
gravok="$build/apps/gravok"
[ -x "$gravok" ] && [ -x "$build/bench/bench_battle" ] || { echo "battle_memory: build gravok and bench_battle first"; exit 0; }
command -v xvfb-run >/dev/null && [ -x /usr/bin/time ] || { echo "battle_memory: needs xvfb-run and /usr/bin/time"; exit 0; }
peak() {  # peak resident kilobytes of one desktop run
    SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/time -f "%M" "$gravok" --assets "$build/assets" "$@" 2>&1 >/dev/null | tail -1
}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bench/bench_battle" --write-profile "$folder" 100
battle=$(peak --writable "$folder" --battle --autoplay=1 --autoplay-revive --frames 10800)
gallery=$(peak --writable "$(mktemp -d)" --gallery --frames 600)
echo "stage-100 battle, 3 minutes: peak $((battle / 1024)) MB; the gallery alone: $((gallery / 1024)) MB"
