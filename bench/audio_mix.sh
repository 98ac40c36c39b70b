#!/usr/bin/env bash
# The mix, measured two ways: the seeded whole game and a stage-1 battle rendered headless through
# the desktop's mixer (gravok-sim --audio), and the real desktop's output captured from SDL's disk
# audio driver under Xvfb while the scripted player fights the same battle. Loudness (BS.1770),
# true peak and clipped samples of each; the two battle figures should agree.
#   bash bench/audio_mix.sh build/release [BASE_BUILD]
# BASE_BUILD: another build (an older tree) whose desktop battle is measured beside this one.
# AUDIO_MIX_OUT keeps the recordings and a spectrogram of 20 s of battle (with sox) there.
set -euo pipefail
build=${1:-build/release}
base=${2:-}
sim="$build/apps/gravok-sim"
gravok="$build/apps/gravok"
loudness="$build/bench/loudness"
for tool in "$sim" "$loudness"; do
  if [ ! -x "$tool" ]; then echo "audio_mix: $tool not built"; exit 0; fi
done
out=${AUDIO_MIX_OUT:-$(mktemp -d)}
mkdir -p "$out"
frames=4200  # a stage-1 battle to its result, and a little more

echo "headless, the whole game (seed 1), per screen:"
"$sim" --seed 1 --audio "$out/whole.wav" 2>/dev/null | sed -n '/the mix/,$p'
echo "headless, a stage-1 battle (seed 1, $frames frames):"
"$sim" --battle --autoplay=1 --seed 1 --frames $frames --audio "$out/battle.wav" 2>/dev/null | grep '  battle'
if command -v sox >/dev/null; then
  sox "$out/battle.wav" -n trim 20 20 remix 1,2 spectrogram -x 1200 -y 513 -z 100 \
    -t "gravok: 20 s of a stage-1 battle" -o "$out/battle-spectrogram.png" 2>/dev/null || true
fi

# The desktop through its sound card, here SDL's disk driver writing what the card would play.
desktop() {  # desktop BUILD FORMAT NAME
  local exe="$1/apps/gravok" scratch raw
  [ -x "$exe" ] || { echo "  $exe not built"; return; }
  scratch=$(mktemp -d)
  raw="$out/$3.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$exe" --writable "$scratch/" --battle --autoplay=1 --seed 1 --frames $frames >/dev/null 2>&1 || true
  rm -rf "$scratch"
  printf "  %s: " "$3"
  "$loudness" --raw "$2" "$raw"
}
if command -v xvfb-run >/dev/null; then
  echo "the desktop, the same battle captured from its audio device:"
  desktop "$build" f32 desktop
  # The mixer before this one opened the card in 16-bit; an older tree's output is read so.
  if [ -n "$base" ]; then desktop "$base" "${BASE_FORMAT:-s16}" base-desktop; fi
else
  echo "audio_mix: xvfb-run missing, the desktop is not measured"
fi
[ -n "${AUDIO_MIX_OUT:-}" ] || rm -rf "$out"
