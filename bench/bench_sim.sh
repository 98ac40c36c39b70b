#!/usr/bin/env bash
# Whole seeded battles per second headless (gravok-sim --stage A-B --battles N), serial and with
# --jobs, beside the baseline of the same processes' start-up alone (the game started on a battle
# and stopped after one frame): bash bench/bench_sim.sh [BUILD (build/release)]
# SIM_STAGES (default 1-20), SIM_BATTLES per stage (default 2) and SIM_JOBS (default 8) change it.
set -euo pipefail
build=${1:-build/release}
sim="$build/apps/gravok-sim"
[ -x "$sim" ] || { echo "bench_sim: $sim not built"; exit 2; }
stages=${SIM_STAGES:-1-20}
per=${SIM_BATTLES:-2}
jobs=${SIM_JOBS:-8}
first=${stages%-*}; last=${stages#*-}
count=$(( (last - first + 1) * per ))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
now() { date +%s.%N; }
rate() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", n / (b - a) }'; }

t0=$(now)
for i in $(seq 1 "$count"); do "$sim" --battle --frames 1 --seed "$i" >/dev/null 2>&1; done
t1=$(now)
"$sim" --stage "$stages" --battles "$per" --seed 1 --no-progress >"$out/serial.txt"
t2=$(now)
"$sim" --stage "$stages" --battles "$per" --seed 1 --no-progress --jobs "$jobs" >"$out/jobs.txt"
t3=$(now)
same=$(cmp -s "$out/serial.txt" "$out/jobs.txt" && echo "the same lines" || echo "DIFFERENT lines")
game=$(grep -o 'in [0-9.]* s' "$out/serial.txt" | awk '{ s += $2 } END { printf "%.0f", s }')
echo "bench_sim: $count battles, stages $stages, $per each ($game s of game time in all), $(nproc) cores"
echo "  baseline, start-up alone:  $(rate "$count" "$t0" "$t1") processes/s"
echo "  serial:                    $(rate "$count" "$t1" "$t2") battles/s ($(rate "$game" "$t1" "$t2") game s per s)"
echo "  --jobs $jobs:                 $(rate "$count" "$t2" "$t3") battles/s ($(rate "$game" "$t2" "$t3") game s per s); $same as serial"
