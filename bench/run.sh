#!/usr/bin/env bash
# Runs every benchmark of a release build: bash bench/run.sh build/release
set -euo pipefail
build=${1:-build/release}
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_min_time=0.2
done
for script in "$(dirname "$0")"/*.sh; do
  case "$(basename "$script")" in run.sh) continue ;; esac
  echo "== $(basename "$script")"
  bash "$script" "$build"
done
