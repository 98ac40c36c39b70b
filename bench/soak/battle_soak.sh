#!/usr/bin/env bash
# A soak: 1,000 seeded battles across the stages, under AddressSanitizer (with leak checks) and
# UndefinedBehaviorSanitizer, each battle in its own process (gravok-sim of the dev build). Any
# report from a sanitizer fails its battle: the sweep prints that battle's output, seed and
# stage, so it can be played again alone with --stage S --seed N. Not part of ctest: it takes
# some ten minutes on eight cores.
#   bash bench/soak/battle_soak.sh [BUILD (build/dev)] [JOBS (6)]
# SOAK_STAGES (default 1-100), SOAK_BATTLES per stage (default 10), SOAK_SEED (default 1) change it.
set -uo pipefail
build=${1:-build/dev}
jobs=${2:-6}
sim="$build/apps/gravok-sim"
[ -x "$sim" ] || { echo "battle_soak: $sim not built (cmake --preset dev && cmake --build --preset dev)"; exit 2; }
grep -q "__asan_init" "$sim" 2>/dev/null || nm -D "$sim" 2>/dev/null | grep -q __asan ||
  echo "battle_soak: warning: $sim does not look like a sanitizer build"
stages=${SOAK_STAGES:-1-100}
per=${SOAK_BATTLES:-10}
seed=${SOAK_SEED:-1}
out=${SOAK_OUT:-$build/soak}
mkdir -p "$out"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
start=$(date +%s)
"$sim" --stage "$stages" --battles "$per" --seed "$seed" --jobs "$jobs" --progress --report \
  --csv "$out/soak.csv" >"$out/soak.txt" 2>"$out/soak.err"
status=$?
took=$(( $(date +%s) - start ))
findings=$(grep -c "a sanitizer finding" "$out/soak.err" || true)
failed=$(grep -c "^gravok-sim: battle " "$out/soak.err" || true)
battles=$(awk -F, 'NR > 1 { n += $2 + $5 } END { print n + 0 }' "$out/soak.csv" 2>/dev/null)
echo "battle_soak: $battles battles (stages $stages, $per each, seeds from $seed) in ${took} s with $jobs jobs:" \
     "$findings sanitizer findings, $failed battles failed in all; status $status"
echo "battle_soak: the report is $out/soak.txt, the battles' complaints $out/soak.err"
[ "$status" = 0 ] && [ "$failed" = 0 ]
