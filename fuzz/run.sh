#!/usr/bin/env bash
# Runs every fuzz target for a set time, each starting from the asset pack's real files of the
# kind it reads:   bash fuzz/run.sh build/fuzz SECONDS     (FUZZ_JOBS=N: N targets at once)
# Every target runs even after one finds something; then each finding's whole report is shown
# and the script fails. Logs, findings and the grown corpora stay under BUILD/fuzz/.
set -uo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
jobs=${FUZZ_JOBS:-1}
here=$(cd "$(dirname "$0")" && pwd)
pack="$build/assets"
out="$build/fuzz"
# Undefined behaviour stops the run like a crash does, with the stack that led to it.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}

# The extensions of the pack's files each target reads.
kinds_of() {
  case "$1" in
    fuzz_armature | fuzz_layout) echo "ExportJson json" ;;
    fuzz_plist) echo "plist xml" ;;
    fuzz_sprite_sheet) echo "plist" ;;
    fuzz_text_table) echo "xml" ;;
    fuzz_bitmap_font) echo "fnt" ;;
    fuzz_image_header) echo "png jpg" ;;
    fuzz_sound_header) echo "ogg wav" ;;
    fuzz_font_header) echo "ttf ttc" ;;
    *) echo "" ;;
  esac
}

run_target() {
  local exe=$1 name seeds corpus findings log largest
  name=$(basename "$exe")
  seeds="$out/seeds/$name"
  corpus="$out/corpus/$name"
  findings="$out/findings/$name"
  log="$out/logs/$name.log"
  rm -rf "$seeds" "$findings"
  mkdir -p "$seeds" "$corpus" "$findings" "$out/logs"
  [ -d "$here/corpus/$name" ] && cp "$here/corpus/$name"/* "$seeds"/ 2>/dev/null
  for ext in $(kinds_of "$name"); do
    [ -d "$pack" ] && find "$pack" -type f -name "*.$ext" -exec cp --backup=numbered -t "$seeds" {} +
  done
  # Inputs as large as the largest real file, so that whole files stay in reach.
  largest=$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -n 1)
  largest=$(( ${largest:-0} > 4096 ? largest : 4096 ))
  "$exe" -max_total_time="$seconds" -max_len="$largest" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds" > "$log" 2>&1
  local rc=$?
  local runs units
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  runs=${units:-$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)}
  runs=${runs:-0}
  local found
  found=$(find "$findings" -type f | wc -l)
  printf '%-20s %12s execs %10s/s  corpus %5s  seeds %4s  max_len %8s  findings %s\n' "$name" "$runs" \
    "$(( runs / (seconds > 0 ? seconds : 1) ))" "$(find "$corpus" -type f | wc -l)" \
    "$(find "$seeds" -type f | wc -l)" "$largest" "$found" > "$out/logs/$name.summary"
  if [ $rc -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "exit $rc" >> "$out/logs/$name.summary"
    return 1
  fi
  return 0
}

mkdir -p "$out/logs"
targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$exe")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }
echo "== ${#targets[@]} targets, ${seconds}s each, $jobs at a time"
for exe in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$exe" &
done
wait

status=0
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  head -n 1 "$out/logs/$name.summary"
  if grep -q '^exit' "$out/logs/$name.summary"; then
    status=1
    echo "---- $name found something ($(tail -n 1 "$out/logs/$name.summary")); the whole report, from $out/logs/$name.log:"
    # From the first line of the report on: the sanitizer's or libFuzzer's findings and the stacks.
    report=$(awk '/^==[0-9]+==|runtime error:|deadly signal|^SUMMARY|ERROR: libFuzzer|out-of-memory|timeout after/ { on = 1 } on' \
      "$out/logs/$name.log")
    if [ -n "$report" ]; then echo "$report"; else tail -n 60 "$out/logs/$name.log"; fi
    echo "---- kept: $(find "$out/findings/$name" -type f | tr '\n' ' ')"
  fi
done
exit $status
