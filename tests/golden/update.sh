#!/bin/sh
# Takes the battle logs the golden tests left beside the expected ones (stage<N>.actual.log) as the
# new expected logs. Look at their diff first: every line that changed is a change of a battle.
cd "$(dirname "$0")" || exit 1
found=0
for actual in stage*.actual.log; do
    [ -e "$actual" ] || continue
    mv "$actual" "${actual%.actual.log}.log"
    echo "updated ${actual%.actual.log}.log"
    found=1
done
[ "$found" = 1 ] || echo "no new logs here: run the golden tests first (ctest -L golden)"
