#!/usr/bin/env bash
# A balance sweep's speed beside another build's in the same run (today's binary, as the baseline):
#   bash bench/bench_sweep.sh BUILD BASELINE_BUILD    (or SWEEP_BASELINE=BASELINE_BUILD)
# The baseline is a release build of the tree to compare with, e.g. today's main:
#   git worktree add /tmp/baseline main && (cd /tmp/baseline && cmake --preset release &&
#   cmake --build --preset release -j 6)
# 1. Serial battles per second, both builds pinned to one core, in turns, SWEEP_REPEAT times
#    (stages SWEEP_STAGES, SWEEP_BATTLES each); the report, CSV and chart of both must be the
#    same bytes.
# 2. With valgrind: the instructions of one such sweep (every process, a battle's counted from
#    its start, so the work before the fork is counted once), which do not move with the load.
# 3. SWEEP_BIG battles (stages SWEEP_STAGES) with --jobs SWEEP_JOBS, both builds; report, CSV and
#    chart compared byte for byte. SWEEP_BIG=0 leaves it out.
# The machine's load average is printed beside every figure: other builds share the cores.
set -euo pipefail
new=${1:-build/release}/apps/gravok-sim
base=${2:-${SWEEP_BASELINE:-}}
[ -n "$base" ] || { echo "bench_sweep: no baseline build given (bench_sweep.sh BUILD BASELINE_BUILD); skipped"; exit 0; }
old=$base/apps/gravok-sim
for sim in "$new" "$old"; do [ -x "$sim" ] || { echo "bench_sweep: $sim not built"; exit 2; }; done
stages=${SWEEP_STAGES:-1-20}
per=${SWEEP_BATTLES:-2}
repeat=${SWEEP_REPEAT:-5}
cpu=${SWEEP_CPU:-$(( $(nproc) - 1 ))}
big=${SWEEP_BIG:-10000}
jobs=${SWEEP_JOBS:-8}
first=${stages%-*}; last=${stages#*-}
count=$(( (last - first + 1) * per ))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
now() { date +%s.%N; }
load() { cut -d' ' -f1 /proc/loadavg; }
sweep() { # BINARY NAME ARGS...: one sweep with its report, CSV and chart under NAME
    local sim=$1 name=$2; shift 2
    "$sim" --stage "$stages" --seed 1 --no-progress --report --csv "$out/$name.csv" --chart "$out/$name.png" "$@" \
        >"$out/$name.txt"
}
same() { # NAME NAME: the report, CSV and chart of two sweeps, byte for byte
    for kind in txt csv png; do cmp -s "$out/$1.$kind" "$out/$2.$kind" || { echo "DIFFERENT $kind"; return; }; done
    echo "report, CSV and chart identical"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "bench_sweep: $count battles (stages $stages, $per each), serial on cpu $cpu, $repeat turns; $(nproc) cores"
: >"$out/new.rates"; : >"$out/old.rates"
for turn in $(seq 1 "$repeat"); do
    for side in old new; do
        sim=$old; [ "$side" = new ] && sim=$new
        t0=$(now)
        sweep "$sim" "$side" --battles "$per" --jobs 1 2>/dev/null
        t1=$(now)
        rate=$(awk -v n="$count" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", n / (b - a) }')
        echo "$rate" >>"$out/$side.rates"
        echo "  turn $turn $side: $rate battles/s (load $(load))"
    done
done
range() { sort -g "$out/$1.rates" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
mo=$(median <"$out/old.rates"); mn=$(median <"$out/new.rates")
echo "  baseline: $(range old) battles/s (median $mo); this build: $(range new) (median $mn); median ratio $(awk -v a="$mn" -v b="$mo" 'BEGIN { printf "%.2f", a / b }') x"
echo "  $(same old new)"

if command -v valgrind >/dev/null; then
    instructions() { # BINARY: instructions of one serial sweep over every process
        local dir; dir=$(mktemp -d -p "$out")
        valgrind --tool=callgrind --demangle=no --zero-before='_ZN6gravok3sim11BattleSweep10playBattle*' \
            --callgrind-out-file="$dir/cg.%p" "$1" --stage "$stages" --battles 1 --seed 1 --no-progress \
            >/dev/null 2>"$dir/err"
        cat "$dir"/cg.* | awk '/^totals:/ { s += $2 } END { printf "%.0f\n", s }'
    }
    io=$(instructions "$old"); in=$(instructions "$new")
    echo "  instructions, stages $stages once each: baseline $io, this build $in: $(awk -v a="$io" -v b="$in" 'BEGIN { printf "%.2f", a / b }') x fewer"
fi

if [ "$big" -gt 0 ]; then
    per_big=$(( (big + last - first) / (last - first + 1) ))
    n=$(( per_big * (last - first + 1) ))
    for side in old new; do
        sim=$old; [ "$side" = new ] && sim=$new
        l0=$(load); t0=$(now)
        sweep "$sim" "big-$side" --battles "$per_big" --jobs "$jobs" 2>/dev/null
        t1=$(now)
        echo "  $n battles, --jobs $jobs, $side: $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }') s ($(awk -v n="$n" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", n / (b - a) }') battles/s; load $l0 before, $(load) after)"
    done
    echo "  $(same big-old big-new)"
fi
