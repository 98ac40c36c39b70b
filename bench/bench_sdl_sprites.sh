#!/usr/bin/env bash
# Sprites per 60 fps frame: the engine's scene on the OpenGL device beside a plain SDL_Renderer
# loop, in one run under Xvfb (Mesa's software rasteriser), then the cold start of the gallery.
#   bash bench/bench_sdl_sprites.sh build/release
set -euo pipefail
build=${1:-build/release}
bench="$build/backends/sdl/sdl_sprite_bench"
gravok="$build/apps/gravok"
if [ ! -x "$bench" ]; then
  echo "bench_sdl_sprites: $bench not built (configure with -DGRAVOK_BUILD_BENCH=ON)"; exit 0
fi
if ! command -v xvfb-run >/dev/null; then
  echo "bench_sdl_sprites: xvfb-run missing"; exit 0
fi
export SDL_AUDIODRIVER=dummy
# Mesa's rasteriser takes every core by default; on a shared machine a few threads give steadier
# figures. Both loops run with the same setting.
export LP_NUM_THREADS=${LP_NUM_THREADS:-4}
xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" "${@:2}"
# Small sprites: the cost of handling each sprite rather than of filling its pixels.
xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" --side 8 "${@:2}" | tail -3
# Sprites moving by whole pixels (a scrolled tile map, a HUD): every pixel centre lands on a texel
# centre, where the renderer samples nearest for the same pixels; SDL filters them all the same.
xvfb-run -a -s "-screen 0 1280x1024x24" "$bench" --whole-pixels "${@:2}" | tail -3

if [ -x "$gravok" ]; then
  # "first frame" is timed from main(); the whole run adds loading the libraries and tearing down.
  echo "cold start of gravok --gallery to its first frame (5 runs):"
  scratch=$(mktemp -d)
  for i in 1 2 3 4 5; do
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
      start=$(date +%s%N)
      first=$("$1" --gallery --frames 1 --timing --writable "$2/" 2>/dev/null | grep "first frame")
      end=$(date +%s%N)
      echo "  $first; whole process $(( (end - start) / 1000000 )) ms"' _ "$gravok" "$scratch"
  done
  rm -rf "$scratch"
fi
