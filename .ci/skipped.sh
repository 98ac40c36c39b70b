#!/usr/bin/env bash
# Prints every test of the last ctest run in build folder $1 that was skipped, with the reason the
# test gave (GTest's GTEST_SKIP message, or a script's "SKIPPED: ..." line): ctest itself names
# skipped tests but shows no output of theirs.
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3 }
  /: Skipped$/ { if ((getline reason) > 0) print "  " name ": " reason }
  /^SKIPPED: / { print "  " name ": " substr($0, 10) }
' "$log" | sort -u | { out=$(cat); [ -z "$out" ] || printf 'Skipped, with the reason each gave:\n%s\n' "$out"; }
