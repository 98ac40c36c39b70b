#!/usr/bin/env bash
# Builds the tsan preset and runs the cross-thread tests under ThreadSanitizer: the JVM bridge
# tests (libgravok with libtsan preloaded into the VM) and the desktop store's.
set -euo pipefail
cd "$(dirname "$0")/../../.."
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "${JOBS:-$(nproc)}"
ctest --preset tsan -L cross-thread
