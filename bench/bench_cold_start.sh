#!/usr/bin/env bash
# Cold start of the desktop game to the title screen's first drawn frame, under Xvfb: five runs, each
# a fresh process over a fresh writable folder (an empty store: the first start of the game).
#   bash bench/bench_cold_start.sh build/release
set -euo pipefail
build=${1:-build/release}
gravok="$build/apps/gravok"
if [ ! -x "$gravok" ]; then
  echo "bench_cold_start: $gravok not built"; exit 0
fi
if ! command -v xvfb-run >/dev/null; then
  echo "bench_cold_start: xvfb-run missing"; exit 0
fi
export SDL_AUDIODRIVER=dummy
# "first frame" is timed from main(); the whole process adds loading the libraries, the X
# connection and tearing down.
cold_start() {
  for i in 1 2 3 4 5; do
    scratch=$(mktemp -d)
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      start=$(date +%s%N)
      first=$("$1" "${@:3}" --frames 1 --timing --writable "$2/" 2>/dev/null | grep "first frame")
      end=$(date +%s%N)
      echo "  $first; whole process $(( (end - start) / 1000000 )) ms"' _ "$gravok" "$scratch" "$@"
    rm -rf "$scratch"
  done
}
echo "cold start of gravok to the title's first frame (target 300 ms; 5 runs, empty store):"
cold_start
# Baseline in the same run: the engine's gallery, which loads no profile and no game.
echo "baseline, gravok --gallery to its first frame:"
cold_start --gallery
